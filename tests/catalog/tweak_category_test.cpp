/*
 * Pins TweakCategory in two ways: the number behind each of its five enumerators, 0 to 4 in
 * declaration order, and the text tweak_category_name gives for each. Values cast in from outside
 * that range, 5 and 255, must come back as an empty name rather than as any of the five.
 */
#include "catalog/tweak_category.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zintrel {
namespace {

// The cast to std::uint8_t reads each underlying index, so inserting or reordering enumerators
// changes these numbers and fails here.
TEST(TweakCategoryTest, IndicesAreTheStoredOnes) {
  EXPECT_EQ(static_cast<std::uint8_t>(TweakCategory::performance), 0);
  EXPECT_EQ(static_cast<std::uint8_t>(TweakCategory::privacy), 1);
  EXPECT_EQ(static_cast<std::uint8_t>(TweakCategory::ui), 2);
  EXPECT_EQ(static_cast<std::uint8_t>(TweakCategory::maintenance), 3);
  EXPECT_EQ(static_cast<std::uint8_t>(TweakCategory::gaming), 4);
}

TEST(TweakCategoryTest, NamesAreTheLowerCaseOnes) {
  EXPECT_EQ(std::string(tweak_category_name(TweakCategory::performance)), "performance");
  EXPECT_EQ(std::string(tweak_category_name(TweakCategory::privacy)), "privacy");
  EXPECT_EQ(std::string(tweak_category_name(TweakCategory::ui)), "ui");
  EXPECT_EQ(std::string(tweak_category_name(TweakCategory::maintenance)), "manutenzione");
  EXPECT_EQ(std::string(tweak_category_name(TweakCategory::gaming)), "gaming");
}

TEST(TweakCategoryTest, AValueOutsideTheFiveHasAnEmptyName) {
  EXPECT_EQ(std::string(tweak_category_name(static_cast<TweakCategory>(5))), "");
  EXPECT_EQ(std::string(tweak_category_name(static_cast<TweakCategory>(255))), "");
}

}  // namespace
}  // namespace zintrel
