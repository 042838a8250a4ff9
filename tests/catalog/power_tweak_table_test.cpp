/*
 * Checks the power-setting tweak table. It verifies the five ids in table order and the form of
 * each row: a snake_case id, plain lower-case GUIDs, a value within its upper bound, and trimmed
 * UTF-8 texts ending in a full stop. It also checks that no two rows change the same setting, and
 * that find_power_tweak matches ids exactly and returns the row's own address. Separate tests
 * check that no registry or special tweak id is found here, and that the registry, special and
 * power tables together hold 61 distinct ids. Two spot checks pin the PCIe row and the hybrid
 * rows.
 */
#include "catalog/power_tweak_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "catalog/registry_tweak_table.h"
#include "catalog_test_support.h"
#include "common/text.h"
#include "common/utf.h"

namespace zintrel {
namespace {

// The ids of the power-setting table, in table order.
constexpr std::string_view kPowerIds[] = {"cpu_energy_performance", "pcie_link_power",
                                          "usb_suspend_diagnostics", "hybrid_short_threads",
                                          "hybrid_long_threads"};

// 8-4-4-4-12 lower-case hexadecimal digits, no braces.
bool is_plain_lower_guid(std::string_view text) {
  // 36 = 32 hex digits plus four dashes.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Dashes sit after groups of 8, 4, 4 and 4 digits, at indexes 8, 13, 18 and 23.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

TEST(PowerTweakTableTest, HoldsTheRowsOfThePartInTableOrder) {
  const auto rows = power_tweak_table();
  ASSERT_EQ(rows.size(), std::size(kPowerIds));
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].id, kPowerIds[i]) << "row " << i + 1;
}

// seen catches an id given twice, since insert reports false for an id already present.
TEST(PowerTweakTableTest, RowsAreWellFormed) {
  std::set<std::string_view> seen;
  for (const PowerTweak& tweak : power_tweak_table()) {
    EXPECT_TRUE(catalog_test::is_snake_case(tweak.id)) << tweak.id;
    EXPECT_TRUE(seen.insert(tweak.id).second) << "twice: " << tweak.id;
    EXPECT_TRUE(is_plain_lower_guid(tweak.subgroup_guid))
        << tweak.id << ": " << tweak.subgroup_guid;
    EXPECT_TRUE(is_plain_lower_guid(tweak.setting_guid)) << tweak.id << ": " << tweak.setting_guid;
    EXPECT_NE(tweak.subgroup_guid, tweak.setting_guid) << tweak.id;
    // The value to write must not exceed the setting's upper bound, e.g. 0 against 2 for
    // pcie_link_power.
    EXPECT_LE(tweak.value, tweak.upper_bound) << tweak.id;
    // needs_efficiency_classes is true exactly for the ids starting with hybrid_.
    EXPECT_EQ(tweak.needs_efficiency_classes, tweak.id.starts_with("hybrid_")) << tweak.id;
    for (std::string_view text : {tweak.title, tweak.description}) {
      EXPECT_FALSE(text.empty()) << tweak.id;
      EXPECT_TRUE(is_valid_utf8(text)) << tweak.id;
      EXPECT_EQ(trim_ascii_whitespace(text), text) << tweak.id;
      EXPECT_EQ(text.find("  "), std::string_view::npos) << tweak.id;
    }
    EXPECT_TRUE(tweak.description.ends_with(".")) << tweak.id;
    // Not a registry row: no note on a hive.
    EXPECT_EQ(tweak.description.find("(HK"), std::string_view::npos) << tweak.id;
  }
}

// Keyed on subgroup and setting GUID joined by '/', so two rows clash only when both GUIDs match.
TEST(PowerTweakTableTest, NoTwoRowsChangeTheSameSetting) {
  std::set<std::string> settings;
  for (const PowerTweak& tweak : power_tweak_table()) {
    EXPECT_TRUE(
        settings.insert(std::string(tweak.subgroup_guid) + "/" + std::string(tweak.setting_guid))
            .second)
        << tweak.id;
  }
}

TEST(PowerTweakTableTest, FindsEveryRowByItsExactId) {
  for (const PowerTweak& tweak : power_tweak_table()) {
    // Pointer equality shows the lookup returns the row in the table itself, for a string_view and
    // a std::string argument alike.
    EXPECT_EQ(find_power_tweak(tweak.id), &tweak) << tweak.id;
    EXPECT_EQ(find_power_tweak(std::string(tweak.id)), &tweak) << tweak.id;
    std::string upper(tweak.id);
    // ASCII-only upper-casing is enough, because snake_case ids hold only a-z, 0-9 and
    // underscores.
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(find_power_tweak(upper), nullptr) << upper;
    // Blanks after or before the id must not match.
    EXPECT_EQ(find_power_tweak(std::string(tweak.id) + " "), nullptr) << tweak.id;
    EXPECT_EQ(find_power_tweak(" " + std::string(tweak.id)), nullptr) << tweak.id;
  }
  EXPECT_EQ(find_power_tweak(""), nullptr);
  EXPECT_EQ(find_power_tweak("Pcie_Link_Power"), nullptr);
  // An id one letter short is not a match either.
  EXPECT_EQ(find_power_tweak("pcie_link_powe"), nullptr);
}

// The power table shares no id with the registry table or the fourteen special tweaks.
TEST(PowerTweakTableTest, FindsNoneOfTheOtherTweaks) {
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    EXPECT_EQ(find_power_tweak(tweak.id), nullptr) << tweak.id;
  }
  for (std::string_view special : catalog_test::kSpecialIds) {
    EXPECT_EQ(find_power_tweak(special), nullptr) << special;
  }
}

// The set drops repeats, so 61 holds only if the 42 registry, 14 special and 5 power ids never
// overlap.
TEST(PowerTweakTableTest, TheCatalogueHas61DistinctIds) {
  std::set<std::string_view> ids;
  for (const RegistryTweak& tweak : registry_tweak_catalog()) ids.insert(tweak.id);
  for (std::string_view special : catalog_test::kSpecialIds) ids.insert(special);
  for (const PowerTweak& tweak : power_tweak_table()) ids.insert(tweak.id);
  EXPECT_EQ(ids.size(), 61u);
}

TEST(PowerTweakTableTest, PcieLinkPowerRow) {
  const PowerTweak* tweak = find_power_tweak("pcie_link_power");
  ASSERT_NE(tweak, nullptr);
  EXPECT_EQ(tweak->title, "Keep PCIe links active on mains power");
  EXPECT_EQ(tweak->description,
            "Disables PCIe Active State Power Management in the current plan on mains power. A "
            "troubleshooting option for devices affected by link power transitions, not a "
            "guaranteed latency improvement. Can increase idle power use. Battery settings are "
            "unchanged.");
  EXPECT_EQ(tweak->subgroup_guid, "501a4d13-42af-4429-9fd1-a8218c268e20");
  EXPECT_EQ(tweak->setting_guid, "ee12f906-d277-404b-b6da-e5fa1a576df5");
  // Writes 0 within a range up to 2, and needs no efficiency classes.
  EXPECT_EQ(tweak->value, 0u);
  EXPECT_EQ(tweak->upper_bound, 2u);
  EXPECT_FALSE(tweak->needs_efficiency_classes);
}

TEST(PowerTweakTableTest, HybridRowsPreferPerformantCores) {
  // Both hybrid rows share the subgroup, the value 2, the upper bound 5 and the need for
  // efficiency classes; only their setting GUIDs differ.
  for (std::string_view id : {"hybrid_short_threads", "hybrid_long_threads"}) {
    const PowerTweak* tweak = find_power_tweak(id);
    ASSERT_NE(tweak, nullptr) << id;
    EXPECT_EQ(tweak->subgroup_guid, "54533251-82be-4824-96c1-47b60b740d00") << id;
    EXPECT_EQ(tweak->value, 2u) << id;
    EXPECT_EQ(tweak->upper_bound, 5u) << id;
    EXPECT_TRUE(tweak->needs_efficiency_classes) << id;
  }
  EXPECT_EQ(find_power_tweak("hybrid_short_threads")->setting_guid,
            "bae08b81-2d5e-4688-ad6a-13243356654b");
  EXPECT_EQ(find_power_tweak("hybrid_long_threads")->setting_guid,
            "93b8b6dc-0698-4d1c-9ee4-0644e900c85d");
}

}  // namespace
}  // namespace zintrel
