/*
 * Checks three functions against hand-written tables: validate_snapshot, which decides whether a
 * recorded snapshot entry fits a tweak id, is_guid, and snapshot_targets, which turns an entry
 * into normalised target keys. Each Case pairs an entry built by the small builders here or in
 * snapshot_test_support.h with an id and the expected verdict, and one test runs them all. Two
 * tests take their ids from kSpecialIds and from both catalog tables, so a new catalog row is
 * checked there without touching this file. The target tests fix the key text of each entry kind,
 * how composites flatten and sort, and that the gaming preset collides with three single tweaks.
 */
#include "rollback/snapshot_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/power_tweak_table.h"
#include "catalog/registry_tweak_table.h"
#include "snapshot_test_support.h"

namespace zintrel {
namespace {

using namespace snapshot_test;
using Entry = SnapshotEntry;

// Fixed GUID strings used as plan, subgroup and setting identifiers. kGuid is lower case, so the
// cases that spell it in upper case or in braces test that plans compare case-insensitively and
// may carry one pair of braces.
constexpr const char* kGuid = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
constexpr const char* kProcessor = "54533251-82be-4824-96c1-47b60b740d00";
constexpr const char* kBoostMode = "be337238-0d82-4146-a960-4f3749d470c7";
constexpr const char* kMinimumState = "893dee8e-2bef-41e0-89c6-b55d0929964c";
constexpr const char* kCoreParking = "0cc5b647-c1df-4637-891a-dec35c318583";
constexpr const char* kEnergyPreference = "36687f9e-e3a5-4dbf-b1dc-15eb381c6863";
// The trailing backslash lets tcp_value append the adapter directly. Used bare, as in the "latency
// without the adapter" case, the path ends in a backslash and names no adapter, and the pair is
// refused.
constexpr const char* kTcpInterfaces =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr const char* kGameConfig = "System\\GameConfigStore";
constexpr const char* kPriorityControl = "SYSTEM\\CurrentControlSet\\Control\\PriorityControl";
constexpr const char* kPersonalize =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Ids exercised by the cases below besides plain table rows. The composite test joins them with
// every catalog id, so empty and nested composites are refused for these ids too.
constexpr const char* kSpecialIds[] = {"power_plan_performance",   "turbo_boost",
                                       "disable_core_parking",     "turbo_gaming",
                                       "network_latency",          "privacy_dns",
                                       "tcp_congestion_bbr",       "disable_windows_search_service",
                                       "classic_context_menu",     "games_task_priority",
                                       "disable_activity_history", "disable_typing_personalization",
                                       "reduce_input_lag",         "reduce_keyboard_delay"};

// Builds a PowerAcSetting holding one AC value. The cases show that the value is checked against
// the row's bound inclusively: cpu_energy_performance accepts 100 and refuses 101, and
// pcie_link_power accepts 2 and refuses 3.
Entry ac_setting(std::string scheme, std::string subgroup, std::string setting,
                 std::uint32_t original) {
  return Entry::PowerAcSetting{std::move(scheme), std::move(subgroup), std::move(setting),
                               original};
}
// PowerSetting keeps AC and DC as text. The turbo_boost cases fix the parse: decimal or hex after
// a lower-case 0x, an optional plus (even "0x+A"), no blanks, no minus, no upper-case X, and a
// value that fits 32 bits. So "0xFFFFFFFF" and "0004294967295" are accepted, while "4294967296"
// and "0x100000000" are refused.
Entry legacy_boost(std::string ac, std::string dc) {
  return Entry::PowerSetting{std::move(ac), std::move(dc)};
}
// The interface defaults to "Ethernet". For automatic, nullopt stands for unknown, and with no
// servers it is accepted just as true is, while false with no servers is refused.
Entry dns(std::vector<std::string> servers, std::optional<bool> automatic,
          std::string interface = "Ethernet") {
  return Entry::Dns{std::move(interface), std::move(servers), automatic};
}
// The third field is always true for every service built here, so only the name and the start-type
// text vary between cases.
Entry service(std::string name, std::string start_type) {
  return Entry::Service{std::move(name), std::move(start_type), true};
}
// Builds a TcpCongestionProvider from a template and the provider it had before. The cases compare
// the template exactly but the previous provider ignoring case, and reject providers outside the
// accepted set.
Entry tcp(std::string setting, std::string previous) {
  return Entry::TcpCongestionProvider{std::move(setting), std::move(previous)};
}
// A RegistryKeyCreated entry has no value name. The cases show a created key is only accepted
// where the id records a key creation, never where the id records a registry value.
Entry created_key(std::string hive, std::string path) {
  return Entry::RegistryKeyCreated{std::move(hive), std::move(path)};
}

// Both network_latency members come from this helper, so the two members share one adapter unless
// a case passes different adapters. The dword(1) original has no bearing on the verdict.
Entry tcp_value(const std::string& adapter, const char* name) {
  return registry("HKLM", kTcpInterfaces + adapter, name, RegistryValue::dword(1));
}
// dvr and priority are the two registry members of the turbo_gaming preset. priority also stands
// alone as the priority_separation row.
Entry dvr() { return registry("HKCU", kGameConfig, "GameDVR_Enabled", RegistryValue::dword(1)); }
Entry priority() {
  return registry("HKLM", kPriorityControl, "Win32PrioritySeparation", RegistryValue::dword(2));
}
// A value under HKCU Control Panel\Keyboard with a string original. The reduce_keyboard_delay
// cases combine these to test counting, duplicates and extra members.
Entry keyboard(const char* name) {
  return registry("HKCU", "Control Panel\\Keyboard", name, RegistryValue::str("1"));
}

// Gives count copies of one address. Repeats are not refused, only the count matters: 16 servers
// pass and 17 fail.
std::vector<std::string> servers(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), "9.9.9.9");
}

// One row of the main test. what labels the failure output, and accepted is the verdict
// validate_snapshot must give.
struct Case {
  const char* what;
  const char* id;
  Entry entry;
  bool accepted;
};

// The entries are built fresh on each call and returned by value. The test walks this list once,
// and the registry rows rely on the defaulted original: a row with no recorded value is accepted
// like one with a value.
std::vector<Case> cases() {
  // A braced copy of the adapter GUID. The "braces and other order" latency case shows the adapter
  // segment may carry braces, as plan GUIDs may.
  const std::string adapter = std::string("{") + kGuid + "}";
  return {
      // Rows of the registry table: hive, path and name, ignoring ASCII case only.
      {"row as recorded", "dark_mode", registry("HKCU", kPersonalize, "AppsUseLightTheme"), true},
      {"row in other case", "dark_mode",
       registry("hkcu", "software\\microsoft\\windows\\currentversion\\themes\\PERSONALIZE",
                "appsuselighttheme", RegistryValue::dword(0)),
       true},
      {"row path with trailing backslash", "dark_mode",
       registry("HKCU", std::string(kPersonalize) + "\\", "AppsUseLightTheme"), false},
      {"row path with a blank", "dark_mode",
       registry("HKCU", std::string(kPersonalize) + " ", "AppsUseLightTheme"), false},
      {"row hive written out", "dark_mode",
       registry("HKEY_CURRENT_USER", kPersonalize, "AppsUseLightTheme"), false},
      {"row under the other hive", "dark_mode", registry("HKLM", kPersonalize, "AppsUseLightTheme"),
       false},
      {"row with another value", "dark_mode", registry("HKCU", kPersonalize, "EnableTransparency"),
       false},
      {"row of another kind", "dark_mode", created_key("HKCU", kPersonalize), false},
      {"machine row", "priority_separation", priority(), true},
      {"machine row, hive in lower case", "priority_separation",
       registry("hklm", kPriorityControl, "Win32PrioritySeparation"), true},
      {"machine row written out", "priority_separation",
       registry("HKEY_LOCAL_MACHINE", kPriorityControl, "Win32PrioritySeparation"), false},
      {"row inside a composite", "dark_mode",
       composite({registry("HKCU", kPersonalize, "AppsUseLightTheme")}), false},

      // Rows of the power-setting table.
      {"power row", "cpu_energy_performance", ac_setting(kGuid, kProcessor, kEnergyPreference, 50),
       true},
      {"power row in upper case, plan in braces", "cpu_energy_performance",
       ac_setting("{8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C}", "54533251-82BE-4824-96C1-47B60B740D00",
                  "36687F9E-E3A5-4DBF-B1DC-15EB381C6863", 0),
       true},
      {"power row at its bound", "cpu_energy_performance",
       ac_setting(kGuid, kProcessor, kEnergyPreference, 100), true},
      {"power row above its bound", "cpu_energy_performance",
       ac_setting(kGuid, kProcessor, kEnergyPreference, 101), false},
      {"pcie at its bound", "pcie_link_power",
       ac_setting(kGuid, "501a4d13-42af-4429-9fd1-a8218c268e20",
                  "ee12f906-d277-404b-b6da-e5fa1a576df5", 2),
       true},
      {"pcie above its bound", "pcie_link_power",
       ac_setting(kGuid, "501a4d13-42af-4429-9fd1-a8218c268e20",
                  "ee12f906-d277-404b-b6da-e5fa1a576df5", 3),
       false},
      {"power row with another row's setting", "pcie_link_power",
       ac_setting(kGuid, kProcessor, kEnergyPreference, 0), false},
      {"power row, subgroup in braces", "cpu_energy_performance",
       ac_setting(kGuid, std::string("{") + kProcessor + "}", kEnergyPreference, 0), false},
      {"power row, plan not a guid", "cpu_energy_performance",
       ac_setting("balanced", kProcessor, kEnergyPreference, 0), false},
      {"power row of another kind", "hybrid_long_threads",
       power_index(kGuid, kProcessor, "93b8b6dc-0698-4d1c-9ee4-0644e900c85d"), false},

      {"plan", "power_plan_performance", power_scheme(kGuid), true},
      {"plan not a guid", "power_plan_performance", power_scheme("High performance"), false},

      // turbo_boost: the kind picks the rule.
      {"legacy boost, hex and plus", "turbo_boost", legacy_boost("0x1f", "+2"), true},
      {"legacy boost, hex upper digits, zeros", "turbo_boost",
       legacy_boost("0xFFFFFFFF", "0004294967295"), true},
      {"legacy boost, plus after 0x", "turbo_boost", legacy_boost("0x+A", "0"), true},
      {"legacy boost, upper-case X", "turbo_boost", legacy_boost("0X1", "1"), false},
      {"legacy boost, minus", "turbo_boost", legacy_boost("1", "-1"), false},
      {"legacy boost, empty", "turbo_boost", legacy_boost("", "1"), false},
      {"legacy boost, lone plus", "turbo_boost", legacy_boost("+", "1"), false},
      {"legacy boost, lone 0x", "turbo_boost", legacy_boost("0x", "1"), false},
      {"legacy boost, blank", "turbo_boost", legacy_boost(" 1", "1"), false},
      {"legacy boost, past 32 bits", "turbo_boost", legacy_boost("4294967296", "1"), false},
      {"legacy boost, hex past 32 bits", "turbo_boost", legacy_boost("0x100000000", "1"), false},
      {"boost pair", "turbo_boost",
       composite({power_index(kGuid, kProcessor, kBoostMode, 2, 2),
                  power_index(kGuid, kProcessor, kMinimumState)}),
       true},
      {"boost pair, other order", "turbo_boost",
       composite({power_index(kGuid, kProcessor, kMinimumState),
                  power_index(kGuid, kProcessor, kBoostMode)}),
       true},
      {"boost pair naming boost twice", "turbo_boost",
       composite({power_index(kGuid, kProcessor, kBoostMode),
                  power_index(kGuid, kProcessor, kBoostMode)}),
       false},
      {"boost pair plus one", "turbo_boost",
       composite({power_index(kGuid, kProcessor, kBoostMode),
                  power_index(kGuid, kProcessor, kMinimumState), power_scheme(kGuid)}),
       false},
      {"boost alone", "turbo_boost", power_index(kGuid, kProcessor, kBoostMode), true},
      {"minimum state alone", "turbo_boost", power_index(kGuid, kProcessor, kMinimumState), false},
      {"boost index, plan not a guid", "turbo_boost", power_index("x", kProcessor, kBoostMode),
       false},

      {"core parking", "disable_core_parking", power_index(kGuid, kProcessor, kCoreParking, 0, 0),
       true},
      {"core parking, another setting", "disable_core_parking",
       power_index(kGuid, kProcessor, kBoostMode), false},

      // turbo_gaming: the plan and two values, in any order.
      {"gaming preset", "turbo_gaming", composite({power_scheme(kGuid), dvr(), priority()}), true},
      {"gaming preset, other order", "turbo_gaming",
       composite({priority(), power_scheme(kGuid), dvr()}), true},
      {"gaming preset without the plan", "turbo_gaming", composite({dvr(), priority()}), false},
      {"gaming preset with two plans", "turbo_gaming",
       composite({power_scheme(kGuid), power_scheme(kGuid), dvr(), priority()}), false},
      {"gaming preset, plan not a guid", "turbo_gaming",
       composite({power_scheme("x"), dvr(), priority()}), false},
      {"gaming preset, value under the wrong hive", "turbo_gaming",
       composite(
           {power_scheme(kGuid), registry("HKLM", kGameConfig, "GameDVR_Enabled"), priority()}),
       false},

      // network_latency: the adapter comes from the first member.
      {"latency pair", "network_latency",
       composite({tcp_value(kGuid, "TcpAckFrequency"), tcp_value(kGuid, "TCPNoDelay")}), true},
      {"latency pair, braces and other order", "network_latency",
       composite({tcp_value(adapter, "TCPNoDelay"), tcp_value(adapter, "TcpAckFrequency")}), true},
      {"latency pair, prefix in other case", "network_latency",
       composite({registry("hklm",
                           "system\\currentcontrolset\\services\\tcpip\\parameters\\"
                           "INTERFACES\\" +
                               std::string(kGuid),
                           "tcpackfrequency"),
                  tcp_value(kGuid, "TCPNoDelay")}),
       true},
      {"latency pair plus one", "network_latency",
       composite({tcp_value(kGuid, "TcpAckFrequency"), tcp_value(kGuid, "TCPNoDelay"),
                  tcp_value(kGuid, "TcpDelAckTicks")}),
       false},
      {"latency values of two adapters", "network_latency",
       composite({tcp_value(kGuid, "TcpAckFrequency"),
                  tcp_value("11111111-2222-3333-4444-555555555555", "TCPNoDelay")}),
       false},
      {"latency without the adapter", "network_latency",
       composite({registry("HKLM", kTcpInterfaces, "TcpAckFrequency"),
                  registry("HKLM", kTcpInterfaces, "TCPNoDelay")}),
       false},
      {"latency under another key", "network_latency",
       composite({registry("HKLM", "SYSTEM\\" + std::string(kGuid), "TcpAckFrequency"),
                  registry("HKLM", "SYSTEM\\" + std::string(kGuid), "TCPNoDelay")}),
       false},
      {"latency, first member not a value", "network_latency",
       composite({power_scheme(kGuid), tcp_value(kGuid, "TCPNoDelay")}), false},

      // privacy_dns.
      {"dns with 16 servers", "privacy_dns", dns(servers(16), false), true},
      {"dns with 17 servers", "privacy_dns", dns(servers(17), false), false},
      {"dns with edge addresses", "privacy_dns",
       dns({"1.1.1.1", "0.0.0.0", "255.255.255.255"}, false), true},
      {"dns address with a leading zero", "privacy_dns", dns({"1.01.1.1"}, false), false},
      {"dns address of three parts", "privacy_dns", dns({"1.1.1"}, false), false},
      {"dns address of five parts", "privacy_dns", dns({"1.1.1.1.1"}, false), false},
      {"dns address past 255", "privacy_dns", dns({"256.1.1.1"}, false), false},
      {"dns address with a blank", "privacy_dns", dns({"1.1.1.1 "}, false), false},
      {"dns IPv6 address", "privacy_dns", dns({"2606:4700:4700::1111"}, false), false},
      {"dns none, not automatic", "privacy_dns", dns({}, false), false},
      {"dns none, automatic", "privacy_dns", dns({}, true), true},
      {"dns none, unknown", "privacy_dns", dns({}, std::nullopt), true},
      {"dns without an adapter", "privacy_dns", dns({"1.1.1.1"}, false, ""), false},
      {"dns, 256-byte adapter", "privacy_dns", dns({}, true, std::string(256, 'a')), true},
      {"dns, 257-byte adapter", "privacy_dns", dns({}, true, std::string(257, 'a')), false},
      {"dns, adapter with NUL", "privacy_dns", dns({}, true, std::string("Eth\0ernet", 9)), false},

      // tcp_congestion_bbr.
      {"tcp provider", "tcp_congestion_bbr", tcp("Internet", "CUBIC"), true},
      {"tcp provider in lower case", "tcp_congestion_bbr", tcp("Internet", "newreno"), true},
      {"tcp template in lower case", "tcp_congestion_bbr", tcp("internet", "CUBIC"), false},
      {"tcp, unknown provider", "tcp_congestion_bbr", tcp("Internet", "BBR"), false},

      // disable_windows_search_service.
      {"search service", "disable_windows_search_service",
       service("WSearch", "START_TYPE         : 2   AUTO_START  (DELAYED)"), true},
      {"search service, demand", "disable_windows_search_service",
       service("WSearch", "DEMAND_START"), true},
      {"search service, 255 bytes", "disable_windows_search_service",
       service("WSearch", std::string(247, ' ') + "DISABLED"), true},
      {"search service, 256 bytes", "disable_windows_search_service",
       service("WSearch", std::string(248, ' ') + "DISABLED"), false},
      {"search service, start type in words", "disable_windows_search_service",
       service("WSearch", "auto"), false},
      {"search service, start type in lower case", "disable_windows_search_service",
       service("WSearch", "disabled"), false},
      {"search service in lower case", "disable_windows_search_service",
       service("wsearch", "AUTO_START"), false},
      {"another service", "disable_windows_search_service", service("Spooler", "AUTO_START"),
       false},

      // classic_context_menu.
      {"created key", "classic_context_menu",
       created_key("hkcu", "SOFTWARE\\Classes\\CLSID\\{86CA1AA0-34AA-4E8B-A509-50C905BAE2A2}"),
       true},
      {"created key, other key", "classic_context_menu",
       created_key("HKCU", "Software\\Classes\\CLSID"), false},
      {"created key, machine hive", "classic_context_menu",
       created_key("HKLM", "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}"),
       false},

      // Registry groups: each listed value once, nothing else, any order.
      {"keyboard group", "reduce_keyboard_delay",
       composite({keyboard("KeyboardSpeed"), keyboard("KeyboardDelay")}), true},
      {"keyboard group with a value twice", "reduce_keyboard_delay",
       composite({keyboard("KeyboardDelay"), keyboard("KeyboardDelay")}), false},
      {"keyboard group missing a value", "reduce_keyboard_delay",
       composite({keyboard("KeyboardDelay")}), false},
      {"keyboard group plus one", "reduce_keyboard_delay",
       composite({keyboard("KeyboardDelay"), keyboard("KeyboardSpeed"), keyboard("Other")}), false},
      {"keyboard group, machine hive", "reduce_keyboard_delay",
       composite({registry("HKLM", "Control Panel\\Keyboard", "KeyboardDelay"),
                  keyboard("KeyboardSpeed")}),
       false},
      {"mouse group", "reduce_input_lag",
       composite({registry("HKCU", "Control Panel\\Mouse", "MouseThreshold2"),
                  registry("HKCU", "control panel\\mouse", "MouseSpeed"),
                  registry("HKCU", "Control Panel\\Mouse", "mousethreshold1")}),
       true},
      {"games group", "games_task_priority",
       composite({registry("HKLM",
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\"
                           "SystemProfile\\Tasks\\Games",
                           "SFIO Priority"),
                  registry("HKLM",
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\"
                           "SystemProfile\\Tasks\\Games",
                           "Scheduling Category"),
                  registry("HKLM",
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\"
                           "SystemProfile\\Tasks\\Games",
                           "Priority"),
                  registry("HKLM",
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\"
                           "SystemProfile\\Tasks\\Games",
                           "GPU Priority")}),
       true},
      {"activity group", "disable_activity_history",
       composite({registry("HKLM", "SOFTWARE\\Policies\\Microsoft\\Windows\\System",
                           "EnableActivityFeed"),
                  registry("HKLM", "SOFTWARE\\Policies\\Microsoft\\Windows\\System",
                           "PublishUserActivities"),
                  registry("HKLM", "SOFTWARE\\Policies\\Microsoft\\Windows\\System",
                           "UploadUserActivities")}),
       true},
      {"typing group", "disable_typing_personalization",
       composite({registry("HKCU", "SOFTWARE\\Microsoft\\InputPersonalization",
                           "RestrictImplicitInkCollection"),
                  registry("HKCU", "SOFTWARE\\Microsoft\\InputPersonalization",
                           "RestrictImplicitTextCollection")}),
       true},
      {"group inside a group", "reduce_keyboard_delay",
       composite({composite({keyboard("KeyboardDelay"), keyboard("KeyboardSpeed")})}), false},

      // Ids are compared exactly; an unknown id accepts nothing.
      {"id in other case", "Dark_Mode", registry("HKCU", kPersonalize, "AppsUseLightTheme"), false},
      {"unknown id", "made_up_tweak", power_scheme(kGuid), false},
      {"empty id", "", power_scheme(kGuid), false},
  };
}

// Every case shares one refusal message that names only the id. So a mismatch of hive, kind, bound
// or count must all end in the same text, and a changed wording fails every refused case at once.
TEST(ValidateSnapshotTest, AcceptsExactlyWhatEachTweakRecords) {
  for (const Case& c : cases()) {
    const Status status = validate_snapshot(c.id, c.entry);
    // The label and id are streamed because all cases run inside one test, and the bare failure
    // would not show which row broke.
    EXPECT_EQ(status.ok(), c.accepted) << c.what << " (" << c.id << ")";
    // The error text is checked only on refusal, and an accepted status is never asked for an
    // error.
    if (!status.ok()) {
      EXPECT_EQ(status.error(), "snapshot for " + std::string(c.id) +
                                    " has an unexpected type or target; no changes were made")
          << c.what;
    }
  }
}

// Nothing a restore walks may hold a composite inside a composite or an empty composite, so both
// are refused whatever the id.
TEST(ValidateSnapshotTest, EmptyAndNestedCompositesAreRefusedForEveryId) {
  // Collects the special ids plus the id of every catalog row. An id listed in both places is
  // simply checked twice.
  std::vector<std::string> ids(std::begin(kSpecialIds), std::end(kSpecialIds));
  for (const RegistryTweak& row : registry_tweak_catalog()) ids.emplace_back(row.id);
  for (const PowerTweak& row : power_tweak_table()) ids.emplace_back(row.id);

  // The nested entry wraps the gaming preset, which is accepted at top level for turbo_gaming. Its
  // refusal therefore comes from the nesting alone, not from its members.
  const Entry empty = composite({});
  const Entry nested = composite({composite({power_scheme(kGuid), dvr(), priority()})});
  for (const std::string& id : ids) {
    EXPECT_FALSE(validate_snapshot(id, empty).ok()) << id;
    EXPECT_FALSE(validate_snapshot(id, nested).ok()) << id;
  }
}

// Every row's own target is accepted for its id: the validation and the tables agree.
TEST(ValidateSnapshotTest, EveryTableRowAcceptsItsOwnTarget) {
  // Rebuilds each registry row as an entry in the short hive spelling the validation accepts,
  // since written-out hive names are refused. The row's own value is passed as the original.
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    // Any hive other than local_machine maps to HKCU, so a row in a third hive would be tested
    // under HKCU.
    const char* hive = row.hive == platform::RegistryHive::local_machine ? "HKLM" : "HKCU";
    EXPECT_TRUE(validate_snapshot(row.id, registry(hive, std::string(row.key_path),
                                                   std::string(row.value_name), row.value))
                    .ok())
        << row.id;
  }
  // kGuid stands in as the plan for every power row. The row's upper_bound is the recorded value,
  // which tests that each row's bound itself is inside its range.
  for (const PowerTweak& row : power_tweak_table()) {
    EXPECT_TRUE(
        validate_snapshot(row.id, ac_setting(kGuid, std::string(row.subgroup_guid),
                                             std::string(row.setting_guid), row.upper_bound))
            .ok())
        << row.id;
  }
}

// The cases fix the form: hex groups of 8-4-4-4-12 in either case, optionally wrapped in exactly
// one pair of braces. A lone brace, doubled braces, missing or moved hyphens, a non-hex digit, a
// trailing hyphen or a leading blank is refused.
TEST(IsGuidTest, AcceptsOnlyTheFiveGroupsOptionallyInOnePairOfBraces) {
  struct GuidCase {
    std::string text;
    bool guid;
  };
  const GuidCase cases[] = {
      {kGuid, true},
      {std::string("{") + kGuid + "}", true},
      {"8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C", true},
      {std::string("{") + kGuid, false},
      {std::string(kGuid) + "}", false},
      {std::string("{{") + kGuid + "}}", false},
      {"8c5e7fdae8bf4a969a85a6e23a8c635c", false},
      {"8c5e7fda-e8bf-4a96-9a85a-6e23a8c635c", false},
      {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635g", false},
      {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c-", false},
      {std::string(" ") + kGuid, false},
      {"{}", false},
      {"", false},
  };
  // Each input is printed on failure, since several differ from kGuid by one character.
  for (const GuidCase& c : cases) {
    EXPECT_EQ(is_guid(c.text), c.guid) << c.text;
  }
}

// Registry, created-key and both power kinds give prefixed keys whose fields are lower-cased. Dns,
// service and tcp keys keep their case, as "Ethernet 2" and "WSearch" show. Scheme and
// legacy-boost keys carry no fields, so every plan entry maps to "scheme" whatever its GUID.
TEST(SnapshotTargetsTest, EachKindGivesOneNormalisedKey) {
  struct TargetCase {
    Entry entry;
    std::string key;
  };
  const TargetCase cases[] = {
      {registry("HKCU", "Control Panel\\Mouse", "MouseSpeed"),
       "reg:hkcu:control panel\\mouse:mousespeed"},
      {created_key("HKCU", "Software\\Classes\\CLSID\\{86CA1AA0-34aa}"),
       "key:hkcu:software\\classes\\clsid\\{86ca1aa0-34aa}"},
      {ac_setting("{8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C}", "A", "B", 0),
       "power:{8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c}:a:b"},
      {power_index(kGuid, "A", "B"), std::string("power:") + kGuid + ":a:b"},
      {dns({}, true, "Ethernet 2"), "dns:Ethernet 2"},
      {service("WSearch", "x"), "service:WSearch"},
      {tcp("Internet", "CUBIC"), "tcp:Internet"},
      {power_scheme(kGuid), "scheme"},
      {legacy_boost("1", "1"), "legacy-boost"},
  };
  // Each non-composite entry must yield a list of exactly one key.
  for (const TargetCase& c : cases) {
    EXPECT_EQ(snapshot_targets(c.entry), std::vector<std::string>{c.key}) << c.key;
  }
  // Lower-casing maps only A-Z: other bytes, such as UTF-8 letters, stay as they were.
  EXPECT_EQ(snapshot_targets(registry("HKCU", "\xC3\x84pfel", "N")),
            std::vector<std::string>{"reg:hkcu:\xC3\x84pfel:n"});
}

// An empty composite yields no keys. Otherwise the keys of every member, nested ones included, are
// gathered and sorted by byte, so "reg:..." precedes "scheme". Both scheme keys survive, and the
// "x" scheme still gives a key because snapshot_targets does no GUID check.
TEST(SnapshotTargetsTest, CompositesGiveTheirMembersKeysSortedWithDuplicates) {
  EXPECT_EQ(snapshot_targets(composite({})), std::vector<std::string>{});
  EXPECT_EQ(snapshot_targets(composite({power_scheme(kGuid),
                                        composite({keyboard("KeyboardSpeed"), power_scheme("x")}),
                                        keyboard("KeyboardDelay")})),
            (std::vector<std::string>{"reg:hkcu:control panel\\keyboard:keyboarddelay",
                                      "reg:hkcu:control panel\\keyboard:keyboardspeed", "scheme",
                                      "scheme"}));
}

// The gaming preset shares each of its targets with one single tweak, which is what makes the
// store refuse to apply them side by side.
TEST(SnapshotTargetsTest, GamingPresetSharesItsTargetsWithThreeTweaks) {
  // The sorted keys come out DVR, priority, scheme, whatever order the members were given in.
  const std::vector<std::string> keys =
      snapshot_targets(composite({power_scheme(kGuid), priority(), dvr()}));
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "reg:hkcu:system\\gameconfigstore:gamedvr_enabled",
                      "reg:hklm:system\\currentcontrolset\\control\\prioritycontrol:"
                      "win32priorityseparation",
                      "scheme"}));

  // Builds the single key for a catalog row by id. A missing row records a failure and returns an
  // empty string, so the comparisons below fail instead of dereferencing null.
  const auto row_key = [](std::string_view id) {
    const RegistryTweak* row = find_registry_tweak(id);
    EXPECT_NE(row, nullptr) << id;
    if (row == nullptr) return std::string();
    const char* hive = row->hive == platform::RegistryHive::local_machine ? "HKLM" : "HKCU";
    return snapshot_targets(
               registry(hive, std::string(row->key_path), std::string(row->value_name)))
        .front();
  };
  // Stops the test before indexing if the count is not three.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], row_key("disable_game_dvr"));
  EXPECT_EQ(keys[1], row_key("priority_separation"));
  // Compared with a scheme of a different GUID. This matches because the scheme key holds no GUID,
  // so any plan tweak collides with the preset.
  EXPECT_EQ(keys[2],
            snapshot_targets(power_scheme("381b4222-f694-41f0-9685-ff5bb260df2e")).front());
}

}  // namespace
}  // namespace zintrel
