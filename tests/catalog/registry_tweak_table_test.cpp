/*
 * Checks the registry tweak table as a whole and row by row: its 42 ids in order, one shared
 * storage, unique snake_case ids apart from the special tweaks, and administrator rights for
 * exactly the 14 machine-hive rows. It also checks hive notes, trimmed UTF-8 texts, well-formed
 * key paths, distinct targets and per-category counts. Lookup is checked to be exact, including
 * against power-table ids. The row, dword_of and str_of helpers record a failure and return a
 * fallback when a row or value type is missing, so tests continue. Spot checks then pin single
 * rows to their key, value name and value.
 */
#include "catalog/registry_tweak_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog_test_support.h"
#include "common/text.h"
#include "common/utf.h"

namespace zintrel {
namespace {

using platform::RegistryHive;

// The note every current-user description must end with.
constexpr std::string_view kHkcuNote = " (HKCU, no elevation required).";
// Machine-hive descriptions may end with either wording; disable_memory_integrity uses the second.
constexpr std::string_view kHklmNotes[] = {" (HKLM, requires administrator rights).",
                                           " (HKLM, administrator rights required)."};

// The ids of the registry tweak table, in table order.
constexpr std::string_view kRegistryIds[] = {
    "dark_mode",
    "show_hidden_files",
    "priority_separation",
    "disable_game_dvr",
    "disable_telemetry_tasks",
    "reset_advertising_id",
    "disable_location_tracking",
    "disable_bing_search",
    "hardware_gpu_scheduling",
    "network_throttling_index",
    "system_responsiveness",
    "keep_kernel_in_ram",
    "auto_end_frozen_tasks",
    "instant_folder_loading",
    "taskbar_align_left",
    "hide_taskbar_chat",
    "disable_start_suggestions",
    "hide_taskbar_search",
    "disable_fullscreen_optimizations_global",
    "disable_startup_delay",
    "menu_show_delay",
    "disable_power_throttling",
    "games_gpu_priority",
    "disable_tailored_experiences",
    "disable_app_launch_tracking",
    "disable_feedback_requests",
    "disable_cortana",
    "show_file_extensions",
    "hide_taskbar_widgets",
    "disable_transparency",
    "disable_window_animations",
    "disable_drag_full_windows",
    "mouse_hover_delay",
    "disable_background_apps",
    "disable_delivery_optimization",
    "disable_copilot",
    "disable_suggested_apps",
    "disable_mouse_acceleration",
    "disable_sticky_keys_prompt",
    "disable_recall",
    "global_timer_resolution",
    "disable_memory_integrity",
};

// On a missing id, the failure is recorded and the first row returned, so the caller's checks fail
// visibly instead of dereferencing null.
const RegistryTweak& row(std::string_view id) {
  const RegistryTweak* found = find_registry_tweak(id);
  if (found == nullptr) {
    ADD_FAILURE() << "no row " << id;
    return registry_tweak_catalog().front();
  }
  return *found;
}

// A row whose value is not a DWORD adds a failure and yields 0.
std::uint32_t dword_of(const RegistryTweak& tweak) {
  const auto* dword = tweak.value.as_dword();
  EXPECT_NE(dword, nullptr) << tweak.id;
  return dword == nullptr ? 0 : dword->value;
}

// A row whose value is not a string adds a failure and yields an empty string.
std::string str_of(const RegistryTweak& tweak) {
  const auto* text = tweak.value.as_str();
  EXPECT_NE(text, nullptr) << tweak.id;
  return text == nullptr ? std::string() : text->value;
}

// --- the whole table -----------------------------------------------------------------------

TEST(RegistryTweakTableTest, HoldsTheRowsOfThePartInTableOrder) {
  // Row count and order must match kRegistryIds, 42 ids; the message numbers rows from 1.
  const auto rows = registry_tweak_catalog();
  ASSERT_EQ(rows.size(), std::size(kRegistryIds));
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].id, kRegistryIds[i]) << "row " << i + 1;
}

TEST(RegistryTweakTableTest, EveryCallGivesTheSameRows) {
  const auto first = registry_tweak_catalog();
  const auto second = registry_tweak_catalog();
  // Equal data pointers mean both calls view the same storage, not fresh copies.
  EXPECT_EQ(first.data(), second.data());
  EXPECT_EQ(first.size(), second.size());
}

TEST(RegistryTweakTableTest, IdsAreUniqueAndSnakeCase) {
  std::set<std::string_view> seen;
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    EXPECT_TRUE(catalog_test::is_snake_case(tweak.id)) << tweak.id;
    EXPECT_TRUE(seen.insert(tweak.id).second) << "twice: " << tweak.id;
  }
}

// No registry row may reuse one of the fourteen special tweak ids.
TEST(RegistryTweakTableTest, IdsAreNotThoseOfTheSpecialTweaks) {
  for (std::string_view special : catalog_test::kSpecialIds) {
    EXPECT_EQ(find_registry_tweak(special), nullptr) << special;
  }
}

// requires_admin must follow the hive exactly; 14 of the 42 rows are machine-wide.
TEST(RegistryTweakTableTest, AdministratorRightsExactlyForTheMachineHive) {
  int machine_rows = 0;
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    EXPECT_EQ(tweak.requires_admin, tweak.hive == RegistryHive::local_machine) << tweak.id;
    if (tweak.hive == RegistryHive::local_machine) ++machine_rows;
  }
  EXPECT_EQ(machine_rows, 14);
}

TEST(RegistryTweakTableTest, EveryDescriptionEndsWithTheNoteOfItsHive) {
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    const std::string_view text = tweak.description;
    if (tweak.hive == RegistryHive::current_user) {
      EXPECT_TRUE(text.ends_with(kHkcuNote)) << tweak.id << ": " << text;
    } else {
      EXPECT_TRUE(text.ends_with(kHklmNotes[0]) || text.ends_with(kHklmNotes[1]))
          << tweak.id << ": " << text;
    }
    // The note closes the text and stands there once; the sentence before it has no full stop
    // of its own.
    EXPECT_EQ(text.find("(HKCU,"), text.rfind("(HKCU,")) << tweak.id;
    // find equal to rfind means the marker occurs at most once; both are npos when it is absent.
    EXPECT_EQ(text.find("(HKLM,"), text.rfind("(HKLM,")) << tweak.id;
    // The note begins at the last " (HK". The ASSERT stops here if there is none, before text[note
    // - 1] is read.
    const std::size_t note = text.rfind(" (HK");
    ASSERT_NE(note, std::string_view::npos) << tweak.id;
    // The character before the note must be neither a full stop nor a blank; in the dark_mode text
    // it is the m of system.
    EXPECT_NE(text[note - 1], '.') << tweak.id;
    EXPECT_NE(text[note - 1], ' ') << tweak.id;
  }
}

TEST(RegistryTweakTableTest, TextsAreTrimmedUtf8) {
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    for (std::string_view text : {tweak.title, tweak.description}) {
      EXPECT_FALSE(text.empty()) << tweak.id;
      EXPECT_TRUE(is_valid_utf8(text)) << tweak.id;
      EXPECT_EQ(trim_ascii_whitespace(text), text) << tweak.id;
      // Doubled blanks inside a text are rejected as well as outer whitespace.
      EXPECT_EQ(text.find("  "), std::string_view::npos) << tweak.id << ": " << text;
    }
  }
}

// Key paths are relative to their hive: no leading or trailing backslash, no doubled one, no
// forward slash, and at least one backslash, so every key path has two or more levels.
TEST(RegistryTweakTableTest, KeyPathsAndValueNamesAreWellFormed) {
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    const std::string_view path = tweak.key_path;
    ASSERT_FALSE(path.empty()) << tweak.id;
    EXPECT_NE(path.front(), '\\') << tweak.id;
    EXPECT_NE(path.back(), '\\') << tweak.id;
    EXPECT_EQ(path.find("\\\\"), std::string_view::npos) << tweak.id << ": " << path;
    EXPECT_EQ(path.find('/'), std::string_view::npos) << tweak.id << ": " << path;
    EXPECT_EQ(trim_ascii_whitespace(path), path) << tweak.id;
    EXPECT_NE(path.find('\\'), std::string_view::npos) << tweak.id << ": " << path;
    EXPECT_FALSE(tweak.value_name.empty()) << tweak.id;
    EXPECT_EQ(trim_ascii_whitespace(tweak.value_name), tweak.value_name) << tweak.id;
    // A value name holds no backslash, so it cannot be read as a further key level.
    EXPECT_EQ(tweak.value_name.find('\\'), std::string_view::npos) << tweak.id;
  }
}

TEST(RegistryTweakTableTest, EveryRowHasATargetOfItsOwn) {
  // Several rows share a key; no two share key and value name (the registry ignores case).
  std::set<std::pair<std::string, std::string>> targets;
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    // Lower-casing makes targets that differ only in case collide. The hive suffix keeps the same
    // path in both hives apart, e.g. Control Panel\Mouse becomes control panel\mouse@cu.
    const auto target = std::pair(
        ascii_lower(tweak.key_path) + (tweak.hive == RegistryHive::local_machine ? "@lm" : "@cu"),
        ascii_lower(tweak.value_name));
    EXPECT_TRUE(targets.insert(target).second) << tweak.id;
  }
  int explorer_advanced = 0;
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    // This count compares the path exactly as written, case included.
    if (tweak.key_path == "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced") {
      ++explorer_advanced;
    }
  }
  EXPECT_EQ(explorer_advanced, 6);
}

TEST(RegistryTweakTableTest, CategoriesAndValueTypesAddUp) {
  // Indexed by the enum's underlying value; the ASSERT stops an out-of-range category from writing
  // past the five slots.
  int per_category[5] = {};
  int texts = 0;
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    const auto index = static_cast<std::size_t>(tweak.category);
    ASSERT_LT(index, std::size(per_category)) << tweak.id;
    ++per_category[index];
    if (tweak.value.as_str() != nullptr) ++texts;
  }
  // 10 + 12 + 9 + 2 + 9 = 42, one category per row.
  EXPECT_EQ(per_category[static_cast<int>(TweakCategory::performance)], 10);
  EXPECT_EQ(per_category[static_cast<int>(TweakCategory::privacy)], 12);
  EXPECT_EQ(per_category[static_cast<int>(TweakCategory::ui)], 9);
  EXPECT_EQ(per_category[static_cast<int>(TweakCategory::maintenance)], 2);
  EXPECT_EQ(per_category[static_cast<int>(TweakCategory::gaming)], 9);
  // 8 rows hold a string value rather than a DWORD.
  EXPECT_EQ(texts, 8);
}

// --- lookup --------------------------------------------------------------------------------

TEST(RegistryTweakTableTest, FindsEveryRowByItsId) {
  for (const RegistryTweak& tweak : registry_tweak_catalog()) {
    // The lookup returns the row's own address, whether given a string_view or a std::string.
    EXPECT_EQ(find_registry_tweak(tweak.id), &tweak) << tweak.id;
    EXPECT_EQ(find_registry_tweak(std::string(tweak.id)), &tweak) << tweak.id;
  }
}

TEST(RegistryTweakTableTest, FindComparesExactly) {
  using namespace std::string_view_literals;
  // The misses cover case, outer blanks, a newline, shorter and longer forms and a dash. They also
  // cover an embedded NUL (the sv literal keeps it, so that id has length 10), the empty id, and
  // ids from the special and power tables.
  for (std::string_view miss :
       {"Dark_Mode"sv, "DARK_MODE"sv, "dark_mode "sv, " dark_mode"sv, "dark_mode\n"sv, "dark_mod"sv,
        "dark_modes"sv, "dark-mode"sv, "dark_mode\0"sv, ""sv, "power_plan_performance"sv,
        "pcie_link_power"sv, "cpu_energy_performance"sv}) {
    EXPECT_EQ(find_registry_tweak(miss), nullptr) << '"' << miss << '"';
  }
}

// --- spot checks ---------------------------------------------------------------------------

TEST(RegistryTweakTableTest, DarkModeIsTheFirstRow) {
  // front() must be dark_mode, writing DWORD 0 to AppsUseLightTheme under the user hive.
  const RegistryTweak& tweak = registry_tweak_catalog().front();
  EXPECT_EQ(tweak.id, "dark_mode");
  EXPECT_EQ(tweak.title, "Dark mode");
  EXPECT_EQ(tweak.description,
            "Turns on the dark theme for apps and the system (HKCU, no elevation required).");
  EXPECT_EQ(tweak.hive, RegistryHive::current_user);
  EXPECT_EQ(tweak.key_path, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
  EXPECT_EQ(tweak.value_name, "AppsUseLightTheme");
  EXPECT_EQ(tweak.value, RegistryValue::dword(0));
  EXPECT_FALSE(tweak.requires_admin);
  EXPECT_EQ(tweak.category, TweakCategory::ui);
}

TEST(RegistryTweakTableTest, NetworkThrottlingIndexSetsTheLargestDword) {
  const RegistryTweak& tweak = row("network_throttling_index");
  // 4294967295 is 0xFFFFFFFF, the largest value a 32-bit DWORD holds.
  EXPECT_EQ(dword_of(tweak), 4294967295u);
  EXPECT_EQ(tweak.hive, RegistryHive::local_machine);
  EXPECT_EQ(tweak.key_path,
            "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile");
  EXPECT_EQ(tweak.value_name, "NetworkThrottlingIndex");
  EXPECT_EQ(tweak.category, TweakCategory::gaming);
}

TEST(RegistryTweakTableTest, PrioritySeparationSets0x26) {
  const RegistryTweak& tweak = row("priority_separation");
  // 0x26 is 38 in decimal.
  EXPECT_EQ(dword_of(tweak), 0x26u);
  EXPECT_EQ(tweak.key_path, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl");
  EXPECT_EQ(tweak.value_name, "Win32PrioritySeparation");
}

TEST(RegistryTweakTableTest, InstantFolderLoadingWritesAText) {
  const RegistryTweak& tweak = row("instant_folder_loading");
  // This row writes a string, not a DWORD, under the user hive.
  EXPECT_EQ(str_of(tweak), "NotSpecified");
  EXPECT_EQ(tweak.key_path,
            "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\Bags\\"
            "AllFolders\\Shell");
  EXPECT_EQ(tweak.value_name, "FolderType");
  EXPECT_EQ(tweak.hive, RegistryHive::current_user);
}

TEST(RegistryTweakTableTest, MouseRowsWriteTextsUnderTheMouseKey) {
  const RegistryTweak& hover = row("mouse_hover_delay");
  EXPECT_EQ(hover.key_path, "Control Panel\\Mouse");
  EXPECT_EQ(hover.value_name, "MouseHoverTime");
  // Both mouse values are strings, "10" here and "0" below, not DWORDs.
  EXPECT_EQ(str_of(hover), "10");
  const RegistryTweak& acceleration = row("disable_mouse_acceleration");
  EXPECT_EQ(acceleration.key_path, "Control Panel\\Mouse");
  EXPECT_EQ(acceleration.value_name, "MouseSpeed");
  EXPECT_EQ(str_of(acceleration), "0");
}

TEST(RegistryTweakTableTest, CopilotPolicyIsAUserRow) {
  const RegistryTweak& tweak = row("disable_copilot");
  // A policy key under the current-user hive, so no administrator rights are asked for.
  EXPECT_EQ(tweak.hive, RegistryHive::current_user);
  EXPECT_FALSE(tweak.requires_admin);
  EXPECT_EQ(tweak.key_path, "Software\\Policies\\Microsoft\\Windows\\WindowsCopilot");
  EXPECT_EQ(tweak.value_name, "TurnOffWindowsCopilot");
  EXPECT_EQ(dword_of(tweak), 1u);
}

TEST(RegistryTweakTableTest, MemoryIntegrityIsAMachineGamingRow) {
  const RegistryTweak& tweak = row("disable_memory_integrity");
  EXPECT_EQ(tweak.hive, RegistryHive::local_machine);
  EXPECT_TRUE(tweak.requires_admin);
  EXPECT_EQ(tweak.category, TweakCategory::gaming);
  EXPECT_EQ(tweak.key_path,
            "SYSTEM\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\"
            "HypervisorEnforcedCodeIntegrity");
  EXPECT_EQ(tweak.value_name, "Enabled");
  EXPECT_EQ(dword_of(tweak), 0u);
  // This row ends with the second machine-hive note wording.
  EXPECT_TRUE(tweak.description.ends_with("(HKLM, administrator rights required)."));
}

TEST(RegistryTweakTableTest, StickyKeysRowKeepsItsEmDashes) {
  // The em dash is U+2014, three bytes in UTF-8; written as escapes here so that the test does
  // not depend on how this file is read.
  const RegistryTweak& tweak = row("disable_sticky_keys_prompt");
  EXPECT_EQ(tweak.title, "Stop the Sticky Keys popup");
  EXPECT_EQ(tweak.description,
            "Tapping Shift five times normally opens the Sticky Keys dialog \xE2\x80\x94 which in "
            "a game means an alt-tab out of fullscreen at the worst possible moment, usually "
            "mid-fight. This disables the shortcut and its prompt; Sticky Keys itself stays "
            "available in Settings (HKCU, no elevation required).");
  EXPECT_EQ(tweak.key_path, "Control Panel\\Accessibility\\StickyKeys");
  EXPECT_EQ(tweak.value_name, "Flags");
  // Flags is written as the string 506.
  EXPECT_EQ(str_of(tweak), "506");
  EXPECT_EQ(tweak.category, TweakCategory::gaming);
}

TEST(RegistryTweakTableTest, QuotesAndApostrophesArePartOfTheTexts) {
  const RegistryTweak& tweak = row("auto_end_frozen_tasks");
  // Straight apostrophes and double quotes stay in titles and descriptions as typed.
  EXPECT_EQ(tweak.title, "Don't let a frozen app block shutdown");
  EXPECT_NE(tweak.description.find("shows the \"This app is preventing shutdown\" screen"),
            std::string_view::npos);
  EXPECT_EQ(str_of(tweak), "1");
  EXPECT_EQ(tweak.key_path, "Control Panel\\Desktop");
  EXPECT_EQ(tweak.category, TweakCategory::maintenance);
  EXPECT_NE(row("disable_feedback_requests")
                .description.find("'How likely are you to recommend...' surveys"),
            std::string_view::npos);
}

TEST(RegistryTweakTableTest, GpuPriorityValueNameHoldsABlank) {
  const RegistryTweak& tweak = row("games_gpu_priority");
  EXPECT_EQ(tweak.key_path,
            "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\"
            "Games");
  // The inner blank is part of the name; the trim check only rejects outer whitespace.
  EXPECT_EQ(tweak.value_name, "GPU Priority");
  EXPECT_EQ(dword_of(tweak), 8u);
}

}  // namespace
}  // namespace zintrel
