/*
 * Checks the five-row registry group table against the special tweak table. Each row must also be
 * a special tweak, be found by its exact id, name a kind and at least one value with distinct
 * names, and ask for administrator rights exactly when its group lies in the machine hive.
 */
#include "catalog/registry_group_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "catalog/special_tweak_table.h"

namespace zintrel {
namespace {

TEST(RegistryGroupTableTest, EveryRowIsATweakWithItsOwnLogicFoundByItsId) {
  const auto rows = registry_group_table();
  ASSERT_EQ(rows.size(), 5u);
  for (const RegistryGroupTweak& row : rows) {
    EXPECT_NE(find_special_tweak(row.id), nullptr) << row.id;
    // The lookup returns the row's own address within the table.
    EXPECT_EQ(find_registry_group_tweak(row.id), &row) << row.id;
    EXPECT_FALSE(row.kind_noun.empty()) << row.id;
    ASSERT_FALSE(row.values.empty()) << row.id;
    std::set<std::string_view> names;
    for (const RegistryGroupValue& value : row.values) {
      EXPECT_TRUE(names.insert(value.name).second) << row.id << ": " << value.name;
    }
  }
  // Capitals, a trailing blank, an empty id and ids of tweaks outside this table all miss.
  for (std::string_view id :
       {"Reduce_Input_Lag", "reduce_input_lag ", "dark_mode", "turbo_gaming", ""}) {
    EXPECT_EQ(find_registry_group_tweak(id), nullptr) << id;
  }
}

// A group under the machine hive cannot be written without administrator rights, and one under
// the user's hive must not ask for them.
TEST(RegistryGroupTableTest, ACatalogueRowNeedsRightsExactlyWhenItsGroupIsMachineWide) {
  for (const RegistryGroupTweak& row : registry_group_table()) {
    const SpecialTweak* tweak = find_special_tweak(row.id);
    ASSERT_NE(tweak, nullptr) << row.id;
    // requires_admin comes from the special tweak, the hive from the group row; the two must
    // agree.
    EXPECT_EQ(tweak->requires_admin, row.hive == platform::RegistryHive::local_machine) << row.id;
  }
}

}  // namespace
}  // namespace zintrel
