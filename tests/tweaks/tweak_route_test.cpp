// The one lookup behind every apply, rollback and rights test of the engine.
#include "tweaks/tweak_route.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace zintrel {
namespace {

// A row shadowed by an earlier table, or a catalogue row without entry points, would show here
// as a route to the wrong table.
TEST(TweakRouteTest, EveryRowOfEveryTableIsReachedThroughItsOwnTable) {
  std::set<std::string_view> ids;
  for (const PowerTweak& row : power_tweak_table()) {
    const TweakRoute route = route_of(row.id);
    const auto* power = std::get_if<const PowerTweak*>(&route.target);
    ASSERT_NE(power, nullptr) << row.id;
    EXPECT_EQ(*power, &row) << row.id;
    EXPECT_EQ(route.id(), row.id);
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
  }
  for (const SpecialTweak& row : special_tweak_table()) {
    const TweakRoute route = route_of(row.id);
    const auto* own = std::get_if<OwnLogicRoute>(&route.target);
    ASSERT_NE(own, nullptr) << row.id;
    EXPECT_EQ(own->row, &row) << row.id;
    EXPECT_NE(own->apply, nullptr) << row.id;
    EXPECT_NE(own->rollback, nullptr) << row.id;
    EXPECT_EQ(route.id(), row.id);
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
  }
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    const TweakRoute route = route_of(row.id);
    const auto* registry = std::get_if<const RegistryTweak*>(&route.target);
    ASSERT_NE(registry, nullptr) << row.id;
    EXPECT_EQ(*registry, &row) << row.id;
    EXPECT_EQ(route.id(), row.id);
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
  }
}

// Ids compare byte for byte: a near miss is unknown, needs no rights and keeps its text.
TEST(TweakRouteTest, AnyOtherIdIsUnknownAndKeepsItsText) {
  for (const std::string id : {"no_such_tweak", "Dark_Mode", "PCIE_LINK_POWER", "turbo_gaming ",
                               " reduce_input_lag", ""}) {
    const TweakRoute route = route_of(id);
    const auto* unknown = std::get_if<UnknownTweak>(&route.target);
    ASSERT_NE(unknown, nullptr) << id;
    EXPECT_EQ(unknown->id, id);
    EXPECT_EQ(route.id(), id);
    EXPECT_FALSE(route.needs_admin()) << id;
  }
}

}  // namespace
}  // namespace zintrel
