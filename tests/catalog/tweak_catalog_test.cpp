/*
 * Checks the tweak catalogue and the listing built on it against the registry, special and power
 * tables, and against fixed JSON text. describe_tweak_catalog turns the tables plus a set of
 * applied ids into one ordered list of descriptors. Each descriptor carries planned changes that
 * serialize to JSON, and the expected strings here pin both the text and the key order.
 * TweakListTest then drives list_tweaks against a real rollback store in a scratch folder. Its
 * cases cover which tweaks get marked applied from stored snapshots, and how a missing, damaged,
 * unreadable or locked store is reported.
 */
#include "catalog/tweak_catalog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/power_tweak_table.h"
#include "catalog/registry_tweak_table.h"
#include "catalog/special_tweak_table.h"
#include "catalog_test_support.h"
#include "common/json.h"
#include "common/utf.h"
#include "platform/files.h"
#include "rollback/rollback_store.h"
#include "support/fake_app.h"
#include "support/test_support.h"
#include "tweak_list/tweak_list.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;

// The sum of registry, special and power rows. Adding or removing a row in any table means
// updating this and the index bounds 42 and 56 used below.
constexpr std::size_t kCatalogSize = 61;
// The hive text special tweaks show, kept as escaped UTF-8 bytes so the comparison does not depend
// on how this source file is encoded.
constexpr std::string_view kEmDash = "\xE2\x80\x94";

// Writes compact JSON for exact string comparison. A write failure is a non-fatal expectation, and
// the empty fallback makes the caller's comparison fail too instead of aborting the test.
std::string compact(const Json& value) {
  Result<std::string> text = write_json(value, JsonLayout::compact);
  EXPECT_TRUE(text.ok()) << text.error();
  return text.value_or("");
}

// Wraps every change of a list in one JSON array so a whole list compares as a single string; an
// empty list gives "[]".
std::string changes_json(const std::vector<PlannedChange>& changes) {
  Json array = Json::array();
  for (const PlannedChange& change : changes) array.push_back(serialize_planned_change(change));
  return compact(array);
}

// Linear search that returns the first descriptor with exactly this id, or nullptr. The pointer
// aims into list, so it is only valid while that vector lives unchanged.
const TweakDescriptor* find(const std::vector<TweakDescriptor>& list, std::string_view id) {
  for (const TweakDescriptor& descriptor : list) {
    if (descriptor.id == id) return &descriptor;
  }
  return nullptr;
}

// Keeps catalogue order so order mistakes show up as a failed comparison, not just set
// differences.
std::vector<std::string> ids_of(const std::vector<TweakDescriptor>& list) {
  std::vector<std::string> ids;
  for (const TweakDescriptor& descriptor : list) ids.push_back(descriptor.id);
  return ids;
}

TEST(TweakCatalogTest, ListsTheRegistryRowsThenTheSpecialTweaksThenThePowerRows) {
  // An empty applied set, so every descriptor must come back unmarked.
  const std::vector<TweakDescriptor> list = describe_tweak_catalog({});
  ASSERT_EQ(list.size(), kCatalogSize);

  std::vector<std::string> expected;
  // The expected order is registry table order, then the test list of special ids, then power
  // table order.
  for (const RegistryTweak& row : registry_tweak_catalog()) expected.emplace_back(row.id);
  for (std::string_view id : catalog_test::kSpecialIds) expected.emplace_back(id);
  for (const PowerTweak& row : power_tweak_table()) expected.emplace_back(row.id);
  ASSERT_EQ(expected.size(), kCatalogSize);
  EXPECT_EQ(ids_of(list), expected);
  // Because expected already equals the list, a set smaller than 61 can only mean a repeated id.
  EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), kCatalogSize)
      << "an id occurs twice";

  for (std::size_t i = 0; i < list.size(); ++i) {
    const TweakDescriptor& d = list[i];
    EXPECT_FALSE(d.applied) << d.id;
    EXPECT_FALSE(d.name.empty()) << d.id;
    EXPECT_FALSE(d.description.empty()) << d.id;
    // The bounds assume 42 registry rows followed by 14 special tweaks (42 + 14 = 56), leaving 61
    // − 56 = 5 power rows with the API hive text.
    if (i < 42) {
      EXPECT_TRUE(d.hive == "HKLM" || d.hive == "HKCU") << d.id;
    } else if (i < 56) {
      EXPECT_EQ(d.hive, kEmDash) << d.id;
    } else {
      EXPECT_EQ(d.hive, "Windows API") << d.id;
    }
  }
}

TEST(TweakCatalogTest, RegistryRowsCarryTheirRowAndOneChangeOfTheirValue) {
  const std::vector<TweakDescriptor> list = describe_tweak_catalog({});
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    const TweakDescriptor* d = find(list, row.id);
    ASSERT_NE(d, nullptr) << row.id;
    EXPECT_EQ(d->name, row.title) << row.id;
    EXPECT_EQ(d->description, row.description) << row.id;
    EXPECT_EQ(d->category, row.category) << row.id;
    EXPECT_EQ(d->requires_admin, row.requires_admin) << row.id;
    // Any hive other than local_machine is expected to render as HKCU.
    const std::string hive = row.hive == platform::RegistryHive::local_machine ? "HKLM" : "HKCU";
    EXPECT_EQ(d->hive, hive) << row.id;
    ASSERT_EQ(d->changes.size(), 1u) << row.id;
    const auto* change = d->changes[0].as<PlannedChange::Registry>();
    ASSERT_NE(change, nullptr) << row.id;
    // The change path is the hive abbreviation, one backslash, then the row's key path, e.g.
    // "HKCU" + "\\" + key_path.
    EXPECT_EQ(change->path, hive + "\\" + std::string(row.key_path)) << row.id;
    EXPECT_EQ(change->value_name, row.value_name) << row.id;
    // A row whose value reads as a DWORD must show REG_DWORD; every other row is expected as
    // REG_SZ.
    EXPECT_EQ(change->value_type, row.value.as_dword() ? "REG_DWORD" : "REG_SZ") << row.id;
  }
}

// The values that show each rendering rule of `setsTo`.
TEST(TweakCatalogTest, RegistryRowChangesRenderTheirValue) {
  // DWORDs render as decimal then unpadded upper-case hex in parentheses, e.g. 38 gives "38
  // (0x26)". Strings render inside double quotes, even digit-only text like "506".
  const std::vector<TweakDescriptor> list = describe_tweak_catalog({});
  const struct {
    std::string_view id;
    std::string_view sets_to;
  } kCases[] = {
      {"network_throttling_index", "4294967295 (0xFFFFFFFF)"},
      {"dark_mode", "0 (0x0)"},
      {"priority_separation", "38 (0x26)"},
      {"instant_folder_loading", "\"NotSpecified\""},
      {"disable_sticky_keys_prompt", "\"506\""},
  };
  for (const auto& c : kCases) {
    const TweakDescriptor* d = find(list, c.id);
    ASSERT_NE(d, nullptr) << c.id;
    ASSERT_EQ(d->changes.size(), 1u) << c.id;
    const auto* change = d->changes[0].as<PlannedChange::Registry>();
    ASSERT_NE(change, nullptr) << c.id;
    EXPECT_EQ(change->sets_to, c.sets_to) << c.id;
  }
}

// Builders used directly, without catalogue rows, to cover the edges of rendering. 0xABCDEF01
// prints as 2882400001, and 4294967295 shows the full unsigned 32-bit range with no sign wrap. An
// empty value name and empty text are both accepted.
TEST(TweakCatalogTest, RegistryChangeBuildersRenderEveryValue) {
  const struct {
    PlannedChange change;
    std::string_view json;
  } kCases[] = {
      {registry_change_dword("HKLM\\A", "V", 0),
       R"j({"kind":"registry","path":"HKLM\\A","valueName":"V","valueType":"REG_DWORD","setsTo":"0 (0x0)"})j"},
      {registry_change_dword("HKLM\\A", "V", 16),
       R"j({"kind":"registry","path":"HKLM\\A","valueName":"V","valueType":"REG_DWORD","setsTo":"16 (0x10)"})j"},
      {registry_change_dword("HKLM\\A", "V", 0xABCDEF01u),
       R"j({"kind":"registry","path":"HKLM\\A","valueName":"V","valueType":"REG_DWORD","setsTo":"2882400001 (0xABCDEF01)"})j"},
      {registry_change_dword("HKLM\\A", "V", 4294967295u),
       R"j({"kind":"registry","path":"HKLM\\A","valueName":"V","valueType":"REG_DWORD","setsTo":"4294967295 (0xFFFFFFFF)"})j"},
      {registry_change_sz("HKCU\\B", "", ""),
       R"j({"kind":"registry","path":"HKCU\\B","valueName":"","valueType":"REG_SZ","setsTo":"\"\""})j"},
      // The text goes between the quotes as it is; only the JSON writer escapes.
      {registry_change_sz("HKCU\\B", "W", "a\"b\\c"),
       R"j({"kind":"registry","path":"HKCU\\B","valueName":"W","valueType":"REG_SZ","setsTo":"\"a\"b\\c\""})j"},
  };
  // Each builder result is serialized whole, so the kind, the key order and setsTo are all
  // compared at once.
  for (const auto& c : kCases) EXPECT_EQ(compact(serialize_planned_change(c.change)), c.json);
}

TEST(TweakCatalogTest, SpecialTweaksHaveTheirNamesCategoriesAndRights) {
  const struct {
    std::string_view id;
    std::string_view name;
    TweakCategory category;
    bool requires_admin;
  } kRows[] = {
      {"power_plan_performance", "High performance (power plan)", TweakCategory::performance,
       false},
      {"turbo_gaming", "Turbo Gaming", TweakCategory::performance, true},
      {"privacy_dns", "Private DNS (Cloudflare)", TweakCategory::privacy, true},
      {"reduce_input_lag", "Reduce input lag (mouse)", TweakCategory::gaming, false},
      {"turbo_boost", "CPU Turbo Boost", TweakCategory::gaming, true},
      {"games_task_priority", "Top priority for games (multimedia scheduler)",
       TweakCategory::gaming, true},
      {"disable_core_parking", "Disable core parking", TweakCategory::gaming, true},
      {"reduce_keyboard_delay", "Reduce input lag (keyboard)", TweakCategory::gaming, false},
      {"network_latency", "TCP acknowledgments and packet buffering", TweakCategory::gaming, true},
      {"tcp_congestion_bbr", "Keep latency low when the line is busy (BBR2)", TweakCategory::gaming,
       true},
      {"disable_activity_history", "Disable activity history (Windows Timeline)",
       TweakCategory::privacy, true},
      {"disable_typing_personalization", "Stop Windows learning how you type",
       TweakCategory::privacy, false},
      {"classic_context_menu", "Bring back the full right-click menu", TweakCategory::ui, false},
      {"disable_windows_search_service", "Disable the indexing service (Windows Search)",
       TweakCategory::maintenance, true},
  };
  // kRows must stay in catalogue order, because row i is compared with list entry 42 + i rather
  // than looked up by id.
  const std::vector<TweakDescriptor> list = describe_tweak_catalog({});
  ASSERT_EQ(list.size(), kCatalogSize);
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const TweakDescriptor& d = list[42 + i];
    EXPECT_EQ(d.id, kRows[i].id);
    EXPECT_EQ(d.name, kRows[i].name) << d.id;
    EXPECT_EQ(d.category, kRows[i].category) << d.id;
    EXPECT_EQ(d.requires_admin, kRows[i].requires_admin) << d.id;
    // Special descriptions are only checked for valid UTF-8 and a closing period here; exact text
    // for a few of them is checked further down.
    EXPECT_TRUE(is_valid_utf8(d.description)) << d.id;
    EXPECT_TRUE(d.description.ends_with(".")) << d.id;
  }
}

TEST(TweakCatalogTest, PowerRowsNeedRightsAndShowTheirPlanWrite) {
  const std::vector<TweakDescriptor> list = describe_tweak_catalog({});
  for (const PowerTweak& row : power_tweak_table()) {
    const TweakDescriptor* d = find(list, row.id);
    ASSERT_NE(d, nullptr) << row.id;
    EXPECT_EQ(d->name, row.title) << row.id;
    EXPECT_EQ(d->description, row.description) << row.id;
    // Every power row is expected to need administrator rights, whatever its table says.
    EXPECT_TRUE(d->requires_admin) << row.id;
    // The category follows the id prefix alone: "hybrid_" ids are gaming, all others performance.
    EXPECT_EQ(d->category,
              row.id.starts_with("hybrid_") ? TweakCategory::gaming : TweakCategory::performance)
        << row.id;
  }
  // One power row's full planned change, pinned as a single command entry with its explanatory
  // argument text.
  const TweakDescriptor* d = find(list, "hybrid_long_threads");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(changes_json(d->changes),
            R"j([{"kind":"command","program":"PowerWriteACValueIndex","arguments":"Current plan; )j"
            R"j(subgroup 54533251-82be-4824-96c1-47b60b740d00; setting )j"
            R"j(93b8b6dc-0698-4d1c-9ee4-0644e900c85d; AC index 2. Battery policy unchanged. )j"
            R"j(Restore writes the prior effective AC value as an explicit plan value, including )j"
            R"j(when it was inherited. Refresh with PowerSetActiveScheme only if this plan )j"
            R"j(remains active."}])j");
}

// Every special tweak's summary, exactly; the catalogue lists the same.
TEST(TweakCatalogTest, SpecialTweaksListTheirPlannedChanges) {
  const struct {
    std::string_view id;
    std::string_view json;
  } kCases[] = {
      {"power_plan_performance",
       R"j([{"kind":"command","program":"powercfg","arguments":"/setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}])j"},
      {"turbo_gaming",
       R"j([{"kind":"registry","path":"HKCU\\System\\GameConfigStore","valueName":"GameDVR_Enabled","valueType":"REG_DWORD","setsTo":"0 (0x0)"},)j"
       R"j({"kind":"registry","path":"HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl","valueName":"Win32PrioritySeparation","valueType":"REG_DWORD","setsTo":"38 (0x26)"},)j"
       R"j({"kind":"command","program":"powercfg","arguments":"/setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}])j"},
      {"privacy_dns",
       R"j([{"kind":"command","program":"powershell","arguments":"Set-DnsClientServerAddress -InterfaceAlias <active adapter> -ServerAddresses 1.1.1.1,1.0.0.1"}])j"},
      {"reduce_input_lag",
       R"j([{"kind":"registry","path":"HKCU\\Control Panel\\Mouse","valueName":"MouseSpeed","valueType":"REG_SZ","setsTo":"\"0\""},)j"
       R"j({"kind":"registry","path":"HKCU\\Control Panel\\Mouse","valueName":"MouseThreshold1","valueType":"REG_SZ","setsTo":"\"0\""},)j"
       R"j({"kind":"registry","path":"HKCU\\Control Panel\\Mouse","valueName":"MouseThreshold2","valueType":"REG_SZ","setsTo":"\"0\""}])j"},
      {"turbo_boost",
       R"j([{"kind":"command","program":"powercfg","arguments":"/setacvalueindex SCHEME_CURRENT 54533251-82be-4824-96c1-47b60b740d00 be337238-0d82-4146-a960-4f3749d470c7 2"},)j"
       R"j({"kind":"command","program":"powercfg","arguments":"/setactive SCHEME_CURRENT"}])j"},
      {"games_task_priority",
       R"j([{"kind":"registry","path":"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games","valueName":"GPU Priority","valueType":"REG_DWORD","setsTo":"8 (0x8)"},)j"
       R"j({"kind":"registry","path":"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games","valueName":"Priority","valueType":"REG_DWORD","setsTo":"6 (0x6)"},)j"
       R"j({"kind":"registry","path":"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games","valueName":"Scheduling Category","valueType":"REG_SZ","setsTo":"\"High\""},)j"
       R"j({"kind":"registry","path":"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games","valueName":"SFIO Priority","valueType":"REG_SZ","setsTo":"\"High\""}])j"},
      {"disable_core_parking", "[]"},
      {"reduce_keyboard_delay",
       R"j([{"kind":"registry","path":"HKCU\\Control Panel\\Keyboard","valueName":"KeyboardDelay","valueType":"REG_SZ","setsTo":"\"0\""},)j"
       R"j({"kind":"registry","path":"HKCU\\Control Panel\\Keyboard","valueName":"KeyboardSpeed","valueType":"REG_SZ","setsTo":"\"31\""}])j"},
      {"network_latency",
       R"j([{"kind":"registry","path":"HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\<active adapter GUID>","valueName":"TcpAckFrequency","valueType":"REG_DWORD","setsTo":"1 (0x1)"},)j"
       R"j({"kind":"registry","path":"HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\<active adapter GUID>","valueName":"TCPNoDelay","valueType":"REG_DWORD","setsTo":"1 (0x1)"}])j"},
      {"tcp_congestion_bbr", "[]"},
      {"disable_activity_history",
       R"j([{"kind":"registry","path":"HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System","valueName":"EnableActivityFeed","valueType":"REG_DWORD","setsTo":"0 (0x0)"},)j"
       R"j({"kind":"registry","path":"HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System","valueName":"PublishUserActivities","valueType":"REG_DWORD","setsTo":"0 (0x0)"},)j"
       R"j({"kind":"registry","path":"HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System","valueName":"UploadUserActivities","valueType":"REG_DWORD","setsTo":"0 (0x0)"}])j"},
      {"disable_typing_personalization",
       R"j([{"kind":"registry","path":"HKCU\\SOFTWARE\\Microsoft\\InputPersonalization","valueName":"RestrictImplicitTextCollection","valueType":"REG_DWORD","setsTo":"1 (0x1)"},)j"
       R"j({"kind":"registry","path":"HKCU\\SOFTWARE\\Microsoft\\InputPersonalization","valueName":"RestrictImplicitInkCollection","valueType":"REG_DWORD","setsTo":"1 (0x1)"}])j"},
      {"classic_context_menu",
       R"j([{"kind":"registry","path":"HKCU\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32","valueName":"(Default)","valueType":"REG_SZ","setsTo":"\"\""},)j"
       R"j({"kind":"command","program":"taskkill","arguments":"/f /im explorer.exe   (Explorer is restarted right after)"}])j"},
      {"disable_windows_search_service",
       R"j([{"kind":"service","name":"WSearch","action":"stopped, then set to Disabled"}])j"},
  };
  // Ties the case count to the special id list so a new special tweak without an expected summary
  // fails here.
  ASSERT_EQ(std::size(kCases), std::size(catalog_test::kSpecialIds));
  const std::vector<TweakDescriptor> list = describe_tweak_catalog({});
  for (const auto& c : kCases) {
    // Both the direct lookup and the catalogue's copy must give the same text; two tweaks expect
    // "[]", an empty change list.
    EXPECT_EQ(changes_json(special_tweak_changes(c.id)), c.json) << c.id;
    const TweakDescriptor* d = find(list, c.id);
    ASSERT_NE(d, nullptr) << c.id;
    EXPECT_EQ(changes_json(d->changes), c.json) << c.id;
  }
}

TEST(TweakCatalogTest, OnlySpecialTweaksHaveSpecialChanges) {
  // Lookup is by exact id. Registry and power ids, a case variant, a trailing space, the empty id
  // and an unknown id all give no changes.
  for (std::string_view id : {"dark_mode", "network_throttling_index", "cpu_energy_performance",
                              "hybrid_long_threads", "Turbo_Gaming", "turbo_gaming ", "", "x"}) {
    EXPECT_TRUE(special_tweak_changes(id).empty()) << id;
  }
}

TEST(TweakCatalogTest, DescriptorJsonHasTheEightKeysInOrder) {
  // Only two ids are marked, so classic_context_menu must serialize with applied false.
  const std::vector<TweakDescriptor> list =
      describe_tweak_catalog({"dark_mode", "disable_core_parking"});
  // A registry row, whole.
  EXPECT_EQ(
      compact(serialize_tweak_descriptor(*find(list, "dark_mode"))),
      R"j({"id":"dark_mode","name":"Dark mode","description":"Turns on the dark theme for )j"
      R"j(apps and the system (HKCU, no elevation required).","category":"ui","hive":"HKCU",)j"
      R"j("requires_admin":false,"applied":true,"changes":[{"kind":"registry","path":"HKCU\\)j"
      R"j(SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize","valueName":)j"
      R"j("AppsUseLightTheme","valueType":"REG_DWORD","setsTo":"0 (0x0)"}]})j");
  // A special tweak with an empty list; its description holds em dashes, its hive is one.
  EXPECT_EQ(compact(serialize_tweak_descriptor(*find(list, "disable_core_parking"))),
            "{\"id\":\"disable_core_parking\",\"name\":\"Disable core parking\",\"description\":"
            "\"Stops Windows parking idle CPU cores while plugged in, so a core does not have to "
            "be woken before it can service input or a sudden burst of work. Applied to the mains "
            "profile only \xE2\x80\x94 on battery, parking is what it is there for. The plan's "
            "previous value is recorded and restored exactly on rollback (requires administrator "
            "rights).\",\"category\":\"gaming\",\"hive\":\"\xE2\x80\x94\",\"requires_admin\":true,"
            "\"applied\":true,\"changes\":[]}");
  // A special tweak whose description holds double quotes.
  EXPECT_EQ(compact(serialize_tweak_descriptor(*find(list, "classic_context_menu"))),
            R"j({"id":"classic_context_menu","name":"Bring back the full right-click menu",)j"
            R"j("description":"Windows 11 hides most of the right-click menu behind \"Show more )j"
            R"j(options\", turning one click into two for things you do all day. This restores )j"
            R"j(the complete Windows 10 menu everywhere in File Explorer and on the desktop. )j"
            R"j(Explorer restarts to apply it, so open windows will flicker once (HKCU, no )j"
            R"j(elevation required).","category":"ui","hive":"—","requires_admin":false,)j"
            R"j("applied":false,"changes":[{"kind":"registry","path":"HKCU\\Software\\Classes\\)j"
            R"j(CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32","valueName":)j"
            R"j("(Default)","valueType":"REG_SZ","setsTo":"\"\""},{"kind":"command","program":)j"
            R"j("taskkill","arguments":"/f /im explorer.exe   (Explorer is restarted right )j"
            R"j(after)"}]})j");

  // Every descriptor must serialize with exactly these eight keys in this order, not merely
  // contain them.
  const std::vector<std::string> kKeys = {"id",   "name",           "description", "category",
                                          "hive", "requires_admin", "applied",     "changes"};
  // Gathers the distinct category strings across the listed descriptors to compare them as one
  // set.
  std::set<std::string> categories;
  for (const TweakDescriptor& d : list) {
    const Json json = serialize_tweak_descriptor(d);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, kKeys) << d.id;
    EXPECT_TRUE(json["requires_admin"].is_boolean()) << d.id;
    EXPECT_TRUE(json["applied"].is_boolean()) << d.id;
    EXPECT_TRUE(json["changes"].is_array()) << d.id;
    categories.insert(json["category"].get<std::string>());
  }
  EXPECT_EQ(categories,
            (std::set<std::string>{"performance", "privacy", "ui", "manutenzione", "gaming"}));
}

TEST(TweakCatalogTest, DescriptionsOfTheSpecialTweaksAreExact) {
  const struct {
    std::string_view id;
    std::string_view description;
  } kCases[] = {
      {"power_plan_performance",
       "Switches to the Windows \"High performance\" power plan. Useful on desktops or when "
       "plugged in; restores the previous plan on rollback."},
      {"disable_typing_personalization",
       "Windows builds a personal dictionary from what you type and handwrite \xE2\x80\x94 "
       "including in password managers, chat windows and search boxes \xE2\x80\x94 and syncs it "
       "to your Microsoft account to improve its suggestions. This turns off both the text and "
       "the handwriting collection (HKCU, no elevation required)."},
      {"tcp_congestion_bbr",
       "Windows uses CUBIC, which speeds up until a buffer somewhere overflows - which is why "
       "your ping climbs the moment someone else in the house starts a download. BBR2 measures "
       "the line's real bandwidth and round trip instead and paces traffic to fit, so the pipe "
       "fills without the queue filling. Microsoft ships BBR2 in Windows 11; this switches the "
       "Internet template over to it, and switches back to exactly what was there before "
       "(requires administrator rights)."},
  };
  for (const auto& c : kCases) {
    // Reads the special table directly rather than the catalogue. The loop has no break, so if an
    // id repeated, the last row would win.
    const SpecialTweak* row = nullptr;
    for (const SpecialTweak& candidate : special_tweak_table()) {
      if (candidate.id == c.id) row = &candidate;
    }
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->description, c.description) << c.id;
  }
}

TEST(TweakCatalogTest, AppliedMarksFollowTheSetExactly) {
  // Near misses ("Dark_Mode", "turbo_boost ") and an unknown id must neither mark anything nor add
  // entries, so the size stays 61.
  const std::vector<TweakDescriptor> list =
      describe_tweak_catalog({"dark_mode", "turbo_boost", "hybrid_long_threads", "Dark_Mode",
                              "not_a_tweak", "turbo_boost "});
  ASSERT_EQ(list.size(), kCatalogSize);
  std::set<std::string> marked;
  for (const TweakDescriptor& d : list) {
    if (d.applied) marked.insert(d.id);
  }
  EXPECT_EQ(marked, (std::set<std::string>{"dark_mode", "turbo_boost", "hybrid_long_threads"}));
}

TEST(TweakCatalogTest, ScanProposesTheSameElevenIds) {
  const std::vector<std::string> kExpected = {
      "priority_separation",     "hardware_gpu_scheduling",        "network_throttling_index",
      "system_responsiveness",   "disable_startup_delay",          "disable_power_throttling",
      "disable_background_apps", "disable_delivery_optimization",  "power_plan_performance",
      "network_latency",         "disable_windows_search_service",
  };
  // Both the order of the proposal list and the per-id predicate are pinned.
  EXPECT_EQ(scan_relevant_ids(), kExpected);
  for (const std::string& id : kExpected) EXPECT_TRUE(is_scan_relevant(id)) << id;

  // Counting matches over the unique catalogue ids shows each of the 11 proposed ids appears in
  // the catalogue exactly once.
  std::size_t relevant = 0;
  for (const TweakDescriptor& d : describe_tweak_catalog({})) {
    if (is_scan_relevant(d.id)) ++relevant;
  }
  EXPECT_EQ(relevant, kExpected.size()) << "every proposed id is in the catalogue";
  // Matching is exact: case, trailing space and empty input all fail, as do catalogue ids outside
  // the list.
  for (std::string_view id : {"Network_latency", "network_latency ", "dark_mode", "turbo_gaming",
                              "cpu_energy_performance", ""}) {
    EXPECT_FALSE(is_scan_relevant(id)) << id;
  }
}

// list_tweaks against a real store in a scratch data folder.
class TweakListTest : public ::testing::Test {
 protected:
  // The data folder sits one level below the scratch directory, so a test can delete and recreate
  // it without touching the directory itself.
  fs::path folder() const { return dir_.path() / "data"; }
  fs::path store_path() const { return folder() / "rollback_store.json"; }

  // Opens the store, saves one snapshot, and lets the opened store go out of scope when save
  // returns. An ASSERT here only leaves the helper; the calling test keeps running.
  void save(std::string_view id, SnapshotEntry entry) {
    auto locked = open_rollback_store(store_path());
    ASSERT_TRUE(locked.ok()) << locked.error();
    Status saved = save_snapshot(*locked, id, std::move(entry));
    ASSERT_TRUE(saved.ok()) << saved.error();
  }

  // Declared before sim_root_ because members are built in declaration order, and sim_root_'s
  // initializer reads dir_.path().
  testing::TempDir dir_;
#ifndef _WIN32
  // Outside Windows, points ZINTREL_SIM_ROOT at a "pc" folder inside the scratch directory for the
  // fixture's lifetime.
  testing::ScopedEnv sim_root_{"ZINTREL_SIM_ROOT", path_to_utf8(dir_.path() / "pc")};
#endif
};

TEST_F(TweakListTest, WithoutAStoreNothingIsApplied) {
  testing::FakeApp app(folder());
  auto list = list_tweaks(app);
  ASSERT_TRUE(list.ok()) << list.error();
  // With no store file, the listing equals the unmarked catalogue.
  EXPECT_EQ(*list, describe_tweak_catalog({}));
  EXPECT_EQ(list->size(), kCatalogSize);
  // Listing without a store must not create the store file.
  EXPECT_FALSE(fs::exists(store_path()));
}

TEST_F(TweakListTest, MarksExactlyTheTweaksTheStoreHoldsSnapshotsFor) {
  // Four snapshots of different kinds (registry, power scheme, service, power AC setting); marking
  // depends only on which ids have a snapshot, not on its kind.
  save("dark_mode", RegistrySnapshot{"HKCU",
                                     "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                                     "Personalize",
                                     "AppsUseLightTheme", RegistryValue::dword(1)});
  save("power_plan_performance",
       SnapshotEntry::PowerScheme{"381b4222-f694-41f0-9685-ff5bb260df2e"});
  save("disable_windows_search_service",
       SnapshotEntry::Service{"WSearch", "START_TYPE         : 2   AUTO_START", true});
  save("cpu_energy_performance",
       SnapshotEntry::PowerAcSetting{"381b4222-f694-41f0-9685-ff5bb260df2e",
                                     "54533251-82be-4824-96c1-47b60b740d00",
                                     "36687f9e-e3a5-4dbf-b1dc-15eb381c6863", 50});

  testing::FakeApp app(folder());
  auto list = list_tweaks(app);
  ASSERT_TRUE(list.ok()) << list.error();
  const std::set<std::string> kApplied = {"dark_mode", "power_plan_performance",
                                          "disable_windows_search_service",
                                          "cpu_energy_performance"};
  // The whole list, not just the marks, must equal the catalogue described with exactly the stored
  // ids.
  EXPECT_EQ(*list, describe_tweak_catalog(kApplied));
  std::set<std::string> marked;
  for (const TweakDescriptor& d : *list) {
    if (d.applied) marked.insert(d.id);
  }
  EXPECT_EQ(marked, kApplied);
}

// No partial list and no list with every mark cleared: the cause comes back unchanged.
TEST_F(TweakListTest, FailsWithTheCauseWhenTheStoreCannotBeRead) {
  const struct {
    const char* name;
    // exact selects a full-string comparison; otherwise the error must start with the prefix and
    // carry a cause after it.
    std::string store_text;  // written as the store file; "<folder>" makes a folder there
    std::string error_prefix;
    bool exact;
  } kCases[] = {
      {"empty file", "", "rollback store is damaged; no changes were made: ", false},
      {"no snapshots member", R"j({"owners":{}})j",
       "rollback store is damaged; no changes were made: ", false},
      {"unknown tweak id",
       R"j({"snapshots":{"not_a_tweak":{"kind":"PowerScheme","previous_guid":)j"
       R"j("381b4222-f694-41f0-9685-ff5bb260df2e"}}})j",
       "snapshot for not_a_tweak has an unexpected type or target; no changes were made", true},
      {"folder at the store's name", "<folder>", "could not read rollback store: ", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the data folder for each case so a file or folder left by the previous case cannot
    // affect the next.
    fs::remove_all(folder());
    ASSERT_TRUE(platform::create_directories(folder()).ok());
    if (c.store_text == "<folder>") {
      // A directory at the store's path makes reading it fail, as opposed to parsing damaged text.
      ASSERT_TRUE(platform::create_directories(store_path()).ok());
    } else {
      testing::write_text(store_path(), c.store_text);
    }
    testing::FakeApp app(folder());
    auto list = list_tweaks(app);
    ASSERT_FALSE(list.ok());
    if (c.exact) {
      EXPECT_EQ(list.error(), c.error_prefix);
    } else {
      EXPECT_TRUE(list.error().starts_with(c.error_prefix)) << list.error();
      EXPECT_GT(list.error().size(), c.error_prefix.size()) << "the cause follows";
    }
  }
}

TEST_F(TweakListTest, FailsWhenTheDataFolderCannotBeResolved) {
  // No data folder can be resolved, so listing fails before any store is looked at.
  testing::FakeApp app(std::nullopt);
  auto list = list_tweaks(app);
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error(), "could not resolve the app data folder: unknown path");
}

// The lock stays held by another open for longer than the wait: the list fails rather than
// showing nothing applied. Waits out the lock's full 15 s.
TEST_F(TweakListTest, FailsWithTheLockErrorWhileAnotherChangeHoldsTheStore) {
  // A snapshot whose previous value is absent (std::nullopt) still counts as a stored snapshot.
  save("dark_mode", RegistrySnapshot{"HKCU",
                                     "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                                     "Personalize",
                                     "AppsUseLightTheme", std::nullopt});
  // holder keeps the store open until the test ends, so the listing below must wait for the same
  // lock.
  auto holder = open_rollback_store(store_path());
  ASSERT_TRUE(holder.ok()) << holder.error();

  // Calls the store-path entry point directly, bypassing the app's folder lookup, and expects the
  // lock error instead of an unmarked list.
  auto list = list_tweaks_in_store(store_path());
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error(),
            "another change is in progress or the rollback lock is unavailable: lock acquisition "
            "failed because the operation would block");
}

}  // namespace
}  // namespace zintrel
