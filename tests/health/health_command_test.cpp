// `health_report` and `list_health_history` through the dispatcher: the probes and the tweaks in
// effect as the registry holds them, the startup load, and the history each call reads and
// extends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/registry_tweak_table.h"
#include "commands/command_harness.h"
#include "health/health_history.h"
#include "health/health_sources.h"
#include "health/scored_tweaks.h"
#include "platform/files.h"
#include "startup/startup_items.h"
#include "support/test_support.h"
#ifdef _WIN32
#include <functional>

#include "support/registry_guard.h"
#endif
#include "sysmon/fake_system_info.h"
#include "sysmon/sysmon_state.h"
#include "systemprofile/system_profile.h"
#ifndef _WIN32
#include "platform/sim/state/sim_power.h"
#endif

namespace zintrel::testing {
namespace {

using platform::RegistryData;

// Packs the value most significant byte first under the big-endian DWORD type, so 1 becomes the
// bytes 0, 0, 0, 1.
RegistryData big_endian_dword(std::uint32_t value) {
  return {platform::kRegDwordBigEndian,
          {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
           static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}};
}

// UTF-16LE of the units given, NULs included as written.
[[maybe_unused]] RegistryData utf16_of(std::uint32_t type, std::u16string_view units) {
  // Each UTF-16 unit is written low byte then high byte, so a NUL written in the text becomes two
  // zero bytes.
  RegistryData data{type, {}};
  for (const char16_t unit : units) {
    data.bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    data.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return data;
}

// A profile already detected, so that no call detects one (its plan is still read anew), and
// live figures the test sets: 16 GiB with 40 percent in use, up for 2 days.
class HealthCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The memory pair {1000, 600} is read as 40 percent in use, and the ticks are 2 days of
    // 86,400,000 ms each; both sit in figures_, which tests change between reports.
    profile_ = std::make_shared<SystemProfileState>();
    **profile_->guarded.lock() = SystemProfile{.ram_total_bytes = 16ull << 30,
                                               .system_disk = SystemDiskKind::ssd,
                                               .form_factor = FormFactor::desktop};
    app().states().manage(profile_);
    figures_.memory = {1000, 600};
    figures_.ticks = 2 * 86'400'000ull;
    sysmon_ = new_sysmon_state(figures_);
    app().states().manage(sysmon_);
  }

  // The reply of one health_report, which must succeed.
  Json report() {
    // EXPECT rather than ASSERT, so a failed reply is still parsed and the caller's checks report
    // what came back.
    const host::Reply reply = call("health_report");
    EXPECT_TRUE(reply.success) << reply.json;
    return Json::parse(reply.json);
  }

  // Searches every category for the factor. On a miss it records a failure and returns a static
  // empty object, so the reference outlives the call and the caller's lookups still run.
  static const Json& factor(const Json& reply, std::string_view id) {
    for (const Json& category : reply["report"]["categories"]) {
      for (const Json& f : category["factors"]) {
        if (f["id"] == id) return f;
      }
    }
    ADD_FAILURE() << "no factor " << id;
    static const Json none = Json::object();
    return none;
  }

  std::filesystem::path history_file() const { return data_dir() / kHealthHistoryFileName; }

  FakeSystemInfo figures_;
  std::shared_ptr<SystemProfileState> profile_;
  std::shared_ptr<SysMonState> sysmon_;

#ifndef _WIN32
  // The four settings as the simulated PC is seeded with them.
  void restore_seeded_settings() {
    put({kHklm, std::string(kDefenderKey), std::string(kDefenderValue)}, reg_dword(0));
    put({kHklm, std::string(kUacKey), std::string(kUacValue)}, reg_dword(1));
    put({kHklm, std::string(kSmartScreenKey), std::string(kSmartScreenValue)},
        reg_sz(u"RequireAdmin"));
    put({kHklm, std::string(kSystemRestoreKey), std::string(kSystemRestoreValue)}, reg_dword(1));
  }

  // Removes every Run value and Startup-folder file of the simulated PC.
  void clear_startup_items() {
    // Removes both Run keys of HKLM, the native one and the 32-bit view, and the HKCU one; the
    // results are dropped because a key may already be missing.
    constexpr std::string_view kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    constexpr std::string_view kRun32 =
        "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    (void)registry().delete_tree(kHkcu, kRun);
    (void)registry().delete_tree(kHklm, kRun);
    (void)registry().delete_tree(kHklm, kRun32);
    for (const char* scope : {"HKCU", "HKLM"}) {
      const std::optional<std::filesystem::path> folder = startup_folder_path(scope);
      if (!folder) continue;  // ProgramData unset: that folder lists nothing
      std::error_code error;
      std::filesystem::remove_all(*folder, error);
    }
  }
#endif
};

// The first report has nothing to compare with. It is stored as one line holding its ts, overall
// and categories, without labels, and the second report compares with it. The list returns the
// oldest first.
TEST_F(HealthCommandTest, EachReportIsRecordedAndTheNextOneComparesWithIt) {
  const Json first = report();
  EXPECT_TRUE(first["comparison"].is_null());
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::string text = read_text(history_file());
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }();
  ASSERT_EQ(lines.size(), 1u);
  const Json stored = Json::parse(lines[0]);
  EXPECT_EQ(stored["ts"], first["ts"]);
  EXPECT_EQ(stored["overall"], first["report"]["overall"]);
  EXPECT_FALSE(stored["categories"][0]["factors"][0].contains("label"));

  const Json second = report();
  ASSERT_TRUE(second["comparison"].is_object());
  EXPECT_EQ(second["comparison"]["previousTs"], first["ts"]);
  EXPECT_EQ(second["comparison"]["previousOverall"], first["report"]["overall"]);

  const host::Reply history = call("list_health_history");
  ASSERT_TRUE(history.success);
  const Json listed = Json::parse(history.json);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["ts"], second["ts"]);
}

// Traced: the newest of 250 lines has ts 250 and overall 250 % 100 = 50, and its empty categories
// make the structure count as changed. After the report there are 251 lines, and the list returns
// the last 200, so it starts at ts 52 and ends with this report.
TEST_F(HealthCommandTest, ComparesWithTheNewestOfAHistoryOf250Lines) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  std::string text;
  for (int ts = 1; ts <= 250; ++ts) {
    text += R"({"ts":)" + std::to_string(ts) + R"(,"overall":)" + std::to_string(ts % 100) +
            R"(,"categories":[]})" + "\n";
  }
  write_text(history_file(), text);
  const Json reply = report();
  EXPECT_EQ(reply["comparison"]["previousTs"], 250);
  EXPECT_EQ(reply["comparison"]["previousOverall"], 50);
  EXPECT_EQ(reply["comparison"]["structuralChange"], true);  // nine categories are new

  const Json listed = Json::parse(call("list_health_history").json);
  ASSERT_EQ(listed.size(), 200u);
  EXPECT_EQ(listed[0]["ts"], 52);  // 251 lines now
  EXPECT_EQ(listed[199]["ts"], reply["ts"]);
}

// One line that is not UTF-8 makes the whole history unreadable: the valid first line is neither
// listed nor compared with.
TEST_F(HealthCommandTest, AHistoryThatIsNotUtf8ListsNothing) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  write_text(history_file(), R"({"ts":1,"overall":1,"categories":[]})"
                             "\n\xC0\n");
  EXPECT_EQ(call("list_health_history"), success("[]"));
  EXPECT_TRUE(report()["comparison"].is_null());
}

#ifndef _WIN32
TEST_F(HealthCommandTest, AHistoryThatCannotBeWrittenStillAnswersAndSaysSoOnStandardError) {
  // A folder where the history file goes makes appending impossible; the same open is tried here
  // so its error text can be matched on standard error.
  ASSERT_TRUE(platform::create_directories(history_file()).ok());
  auto refused = platform::File::open(
      history_file(), {platform::Access::append, platform::Disposition::open_or_create});
  ASSERT_FALSE(refused.ok());

  ::testing::internal::CaptureStderr();
  const host::Reply reply = call("health_report");
  const std::string standard_error = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(reply.success) << reply.json;
  const Json json = Json::parse(reply.json);
  // The report still comes with all nine categories, only without a comparison.
  EXPECT_EQ(json["report"]["categories"].size(), 9u);
  EXPECT_TRUE(json["comparison"].is_null());
  EXPECT_EQ(standard_error,
            "health history: could not record this measurement: " + refused.error().text() + "\n");
  EXPECT_EQ(call("list_health_history"), success("[]"));
}
#endif

TEST_F(HealthCommandTest, TheProfileAndTheSampleAreScoredOnTheirExactFigures) {
  struct Case {
    const char* name;
    std::uint64_t ram_bytes;
    platform::PhysicalMemory memory;
    std::uint64_t ticks_ms;
    const char* factor;
    std::uint32_t earned;
    const char* evidence;
  };
  const std::uint64_t gib = 1ull << 30;
  // Traced: 15.9 GiB rounds to 16 GB and earns 32, while 14.9 GiB rounds to 15 GB and earns 20.
  // 3,456,000 ms is 0.04 days, shown as 0.0 and earning 20; 1,819,584,000 ms is 21.06 days, shown
  // as 21.1 and earning 0. A zero memory total is unknown usage for 20, and 200 of 1000 left is 80
  // percent in use for 10.
  const Case cases[] = {
      {"15.9 GiB", gib * 159 / 10, {1000, 600}, 86'400'000, "mem_installed", 32, "16 GB installed"},
      {"14.9 GiB",
       gib * 149 / 10,
       {1000, 600},
       86'400'000,
       "mem_installed",
       20,
       "15 GB installed \u2014 16 GB is today's comfortable floor"},
      {"an hour up", gib * 16, {1000, 600}, 3'456'000, "resp_uptime", 20, "uptime 0.0 days"},
      {"21.06 days up",
       gib * 16,
       {1000, 600},
       1'819'584'000,
       "resp_uptime",
       0,
       "uptime 21.1 days \u2014 restart recommended"},
      {"no memory total",
       gib * 16,
       {0, 0},
       86'400'000,
       "mem_pressure",
       20,
       "current usage unknown"},
      {"80 percent in use",
       gib * 16,
       {1000, 200},
       86'400'000,
       "mem_pressure",
       10,
       "80% in use right now \u2014 close heavy apps or add RAM"},
  };
  // The profile changes under its own lock and the figures while the sysmon state's lock is held,
  // so the next report reads the new values.
  for (const Case& c : cases) {
    (**profile_->guarded.lock())->ram_total_bytes = c.ram_bytes;
    {
      auto held = sysmon_->guarded.lock();
      figures_.memory = c.memory;
      figures_.ticks = c.ticks_ms;
    }
    const Json reply = report();
    EXPECT_EQ(factor(reply, c.factor)["earned"], c.earned) << c.name;
    EXPECT_EQ(factor(reply, c.factor)["evidence"], c.evidence) << c.name;
  }
}

// A registry-table row with a DWORD value and one with a text value.
const RegistryTweak& dword_row() { return *find_registry_tweak("system_responsiveness"); }
const RegistryTweak& text_row() { return *find_registry_tweak("menu_show_delay"); }

TEST_F(HealthCommandTest, ATweakCountsWhenItsValueHoldsTheTweaksValueInTheSameType) {
  // Both ASSERTs check that the chosen rows hold a DWORD and a text, which the cases below depend
  // on.
  ASSERT_TRUE(dword_row().value.as_dword());
  ASSERT_TRUE(text_row().value.as_str());
  const Target dword_target{dword_row().hive, std::string(dword_row().key_path),
                            std::string(dword_row().value_name)};
  const Target text_target{text_row().hive, std::string(text_row().key_path),
                           std::string(text_row().value_name)};
  const std::uint32_t number = dword_row().value.as_dword()->value;
  const std::string text = text_row().value.as_str()->value;
  const std::u16string text16(text.begin(), text.end());  // the catalogue's texts are ASCII
  const std::string decimal = std::to_string(number);

  struct Case {
    const char* name;
    const Target& target;
    RegistryData data;
    const char* factor;
    std::uint32_t earned;
  };
  // A tweak counts only with its own type and value. The DWORD row earns 20 as the exact number,
  // but 0 as number + 1, as the same number in decimal text, or in big-endian order. The text row
  // earns 25 as REG_SZ and 0 as a DWORD.
  const Case cases[] = {
      {"set by hand", dword_target, reg_dword(number), "perf_responsiveness", 20},
      {"another number", dword_target, reg_dword(number + 1), "perf_responsiveness", 0},
      {"as text", dword_target, reg_sz(std::u16string(decimal.begin(), decimal.end())),
       "perf_responsiveness", 0},
      {"big-endian", dword_target, big_endian_dword(number), "perf_responsiveness", 0},
      {"text set by hand", text_target, reg_sz(text16), "resp_menu_delay", 25},
      {"text as a number", text_target, reg_dword(0), "resp_menu_delay", 0},
  };
  for (const Case& c : cases) {
    put(c.target, c.data);
    const Json reply = report();
    const Json& f = factor(reply, c.factor);
    EXPECT_EQ(f["earned"], c.earned) << c.name;
    EXPECT_EQ(f["evidence"], c.earned != 0 ? "applied" : "not applied") << c.name;
  }
}

#ifndef _WIN32
// The simulated PC starts as a protected PC; each case changes one thing about it.
TEST_F(HealthCommandTest, ProbesReadTheSettingsByTheirOwnRules) {
  const Target defender{kHklm, std::string(kDefenderKey), std::string(kDefenderValue)};
  const Target uac{kHklm, std::string(kUacKey), std::string(kUacValue)};
  const Target smartscreen{kHklm, std::string(kSmartScreenKey), std::string(kSmartScreenValue)};
  const Target restore{kHklm, std::string(kSystemRestoreKey), std::string(kSystemRestoreValue)};
  struct Change {
    const Target* target;
    std::optional<RegistryData> data;  // nullopt: the value deleted
    bool delete_key = false;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    const char* factor;
    std::uint32_t earned;
  };
  // Seeded, Defender earns 40, UAC 30, SmartScreen 30 and System Restore 50. Defender reads as on
  // unless a DWORD in either byte order says 1, and only a missing key drops it to 20. UAC and
  // System Restore need a four-byte DWORD in either order; text, eight bytes or a missing value
  // give half. SmartScreen is off only for a single string exactly "Off" in any of the three text
  // types; a missing key gives 15.
  const Case cases[] = {
      {"defender as seeded", {}, "sec_defender", 40},
      {"defender value missing", {{&defender, std::nullopt}}, "sec_defender", 40},
      {"defender key missing", {{&defender, std::nullopt, true}}, "sec_defender", 20},
      {"defender disabled", {{&defender, reg_dword(1)}}, "sec_defender", 0},
      {"defender disabled big-endian", {{&defender, big_endian_dword(1)}}, "sec_defender", 0},
      {"defender as text", {{&defender, reg_sz(u"1")}}, "sec_defender", 40},
      {"uac as seeded", {}, "sec_uac", 30},
      {"uac 2", {{&uac, reg_dword(2)}}, "sec_uac", 0},
      {"uac big-endian 1", {{&uac, big_endian_dword(1)}}, "sec_uac", 30},
      {"uac as text", {{&uac, reg_sz(u"1")}}, "sec_uac", 15},
      {"uac of 8 bytes",
       {{&uac, RegistryData{platform::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}}}},
       "sec_uac",
       15},
      {"uac missing", {{&uac, std::nullopt}}, "sec_uac", 15},
      {"smartscreen as seeded", {}, "sec_smartscreen", 30},
      {"smartscreen lower-case off", {{&smartscreen, reg_sz(u"off")}}, "sec_smartscreen", 30},
      {"smartscreen Off", {{&smartscreen, reg_sz(u"Off")}}, "sec_smartscreen", 5},
      {"smartscreen Off expandable",
       {{&smartscreen, utf16_of(platform::kRegExpandSz, std::u16string(u"Off\0", 4))}},
       "sec_smartscreen",
       5},
      {"smartscreen Off as a list",
       {{&smartscreen, utf16_of(platform::kRegMultiSz, std::u16string(u"Off\0\0", 5))}},
       "sec_smartscreen",
       5},
      {"smartscreen a list of two",
       {{&smartscreen, utf16_of(platform::kRegMultiSz, std::u16string(u"Off\0On\0\0", 8))}},
       "sec_smartscreen",
       30},
      {"smartscreen as a number", {{&smartscreen, reg_dword(0)}}, "sec_smartscreen", 30},
      {"smartscreen value missing", {{&smartscreen, std::nullopt}}, "sec_smartscreen", 30},
      {"smartscreen key missing", {{&smartscreen, std::nullopt, true}}, "sec_smartscreen", 15},
      {"restore as seeded", {}, "maint_restore", 50},
      {"restore 0", {{&restore, reg_dword(0)}}, "maint_restore", 0},
      {"restore big-endian 0", {{&restore, big_endian_dword(0)}}, "maint_restore", 0},
      {"restore as text", {{&restore, reg_sz(u"1")}}, "maint_restore", 25},
      {"restore missing", {{&restore, std::nullopt}}, "maint_restore", 25},
  };
  for (const Case& c : cases) {
    for (const Target* target : {&defender, &uac, &smartscreen, &restore}) preserve(*target);
    for (const Change& change : c.changes) {
      if (change.delete_key) {
        ASSERT_TRUE(registry().delete_tree(kHklm, change.target->path).ok()) << c.name;
      } else {
        put(*change.target, change.data);
      }
    }
    const Json reply = report();
    EXPECT_EQ(factor(reply, c.factor)["earned"], c.earned) << c.name;
    // Puts the four seeded values back, so the next case starts from the protected PC again even
    // after a key was deleted.
    restore_seeded_settings();
  }
}

// Poisoned states, no probe keys, no tweak in effect and no startup item: each factor takes the
// row it takes for an unknown value, or its lowest, and the startup load is the best.
TEST_F(HealthCommandTest, APcThatTellsNothingScoresItsUnknownRows) {
  // Poisoned locks make the profile and the live figures unreadable, so RAM size and uptime are
  // unknown.
  poison(profile_->guarded);
  poison(sysmon_->guarded);
  for (std::string_view key : {kDefenderKey, kUacKey, kSmartScreenKey, kSystemRestoreKey}) {
    ASSERT_TRUE(registry().delete_tree(kHklm, key).ok()) << key;
  }
  clear_startup_items();
  // ASSERT that nothing starts with Windows, since the best startup load depends on it.
  ASSERT_EQ(list_startup_items().size(), 0u);

  const Json reply = report();
  std::vector<std::uint32_t> scores;
  for (const Json& category : reply["report"]["categories"]) scores.push_back(category["score"]);
  EXPECT_EQ(scores, (std::vector<std::uint32_t>{15, 0, 10, 40, 50, 100, 50, 0, 50}));
  // The nine scores above add up to 315, and 315 / 9 is the 35 expected here.
  EXPECT_EQ(reply["report"]["overall"], 35);
  EXPECT_EQ(factor(reply, "start_count")["evidence"], "0 apps start with Windows");
  EXPECT_EQ(factor(reply, "mem_installed")["evidence"], "RAM size unknown");
  EXPECT_EQ(factor(reply, "maint_restart")["evidence"], "uptime unknown");
}

TEST_F(HealthCommandTest, TheAllGoodPcScoresFullMarksEverywhere) {
  // Writes each scored tweak's catalogue value in its own type, a DWORD or a REG_SZ text, so every
  // tweak factor counts as applied.
  for (const char* id : kScoredTweaks) {
    const RegistryTweak& row = *find_registry_tweak(id);
    const Target target{row.hive, std::string(row.key_path), std::string(row.value_name)};
    if (const auto* number = row.value.as_dword()) {
      put(target, reg_dword(number->value));
    } else {
      const std::string& text = row.value.as_str()->value;
      put(target, reg_sz(std::u16string(text.begin(), text.end())));
    }
  }
  // The active power scheme for which the power-plan factor is expected to read High performance.
  put({kHklm, platform::sim::kPowerSchemesKey, "ActivePowerScheme"},
      reg_sz(u"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"));
  **profile_->guarded.lock() = SystemProfile{.ram_total_bytes = 32ull << 30,
                                             .system_disk = SystemDiskKind::nvme,
                                             .form_factor = FormFactor::desktop};
  clear_startup_items();

  const Json reply = report();
  std::vector<std::uint32_t> scores;
  for (const Json& category : reply["report"]["categories"]) scores.push_back(category["score"]);
  // Full marks need all of it: every tweak, the plan, 32 GiB on NVMe, no startup item, and the
  // fixture's 40 percent in use and 2 days up.
  EXPECT_EQ(scores, std::vector<std::uint32_t>(9, 100)) << reply;
  EXPECT_EQ(reply["report"]["overall"], 100);
  // The evidence texts show the figures themselves: 32 GB from the profile, and 40 percent and 2.0
  // days from the fixture's live figures.
  EXPECT_EQ(factor(reply, "perf_power_plan")["evidence"], "High performance");
  EXPECT_EQ(factor(reply, "mem_installed")["evidence"], "32 GB installed");
  EXPECT_EQ(factor(reply, "mem_pressure")["evidence"], "40% in use right now");
  EXPECT_EQ(factor(reply, "resp_uptime")["evidence"], "uptime 2.0 days");
}

TEST_F(HealthCommandTest, OnlyEnabledStartupItemsAddToTheLoad) {
  std::size_t enabled = 0;
  // Counts only the enabled items; the ASSERT makes sure the seeded PC has disabled ones, without
  // which the two counts could not be told apart.
  for (const StartupItem& item : list_startup_items()) enabled += item.enabled ? 1 : 0;
  ASSERT_LT(enabled, list_startup_items().size()) << "the seeded PC has disabled items";
  const Json reply = report();
  EXPECT_EQ(factor(reply, "start_count")["evidence"],
            std::to_string(enabled) + " apps start with Windows");
}
#endif

#ifdef _WIN32  // Wine's registry, written where the probes read

// Each probe through the real registry's value types: a DWORD in either byte order of exactly
// four bytes, texts of the three text types, and a key that is missing or holds no value.
TEST(SecurityProbesTest, EachSettingReadsTheRealRegistrysTypes) {
  // Each guard names one value the probes read; the cases set or remove it through the guard.
  const RegistryGuard defender(HKEY_LOCAL_MACHINE,
                               L"SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection",
                               L"DisableRealtimeMonitoring");
  const RegistryGuard uac(HKEY_LOCAL_MACHINE,
                          L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                          L"EnableLUA");
  const RegistryGuard smartscreen(HKEY_LOCAL_MACHINE,
                                  L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer",
                                  L"SmartScreenEnabled");
  const RegistryGuard restore(HKEY_LOCAL_MACHINE,
                              L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore",
                              L"RPSessionInterval");
  // big_one is 1 with the most significant byte first; one is written whole or cut to three bytes;
  // wide_zero fills an eight-byte QWORD.
  const std::uint8_t big_one[] = {0, 0, 0, 1};
  const DWORD one = 1;
  const std::uint64_t wide_zero = 0;
  using Field = std::optional<bool> HealthInputs::*;
  struct Case {
    const char* what;
    std::function<bool()> set;
    // A pointer to one HealthInputs member, so each case names the single field its probe result
    // lands in.
    Field field;
    std::optional<bool> expected;
  } const cases[] = {
      {"Defender 0", [&] { return defender.set_dword(0); }, &HealthInputs::defender_on, true},
      {"Defender 1", [&] { return defender.set_dword(1); }, &HealthInputs::defender_on, false},
      {"Defender 1 big-endian", [&] { return defender.set(REG_DWORD_BIG_ENDIAN, big_one, 4); },
       &HealthInputs::defender_on, false},
      {"Defender 1 as text", [&] { return defender.set_text(REG_SZ, L"1"); },
       &HealthInputs::defender_on, true},
      {"Defender 1 in three bytes", [&] { return defender.set(REG_DWORD, &one, 3); },
       &HealthInputs::defender_on, true},
      {"Defender value missing", [&] { return defender.remove(); }, &HealthInputs::defender_on,
       true},
      {"UAC 1", [&] { return uac.set_dword(1); }, &HealthInputs::uac_on, true},
      {"UAC 2", [&] { return uac.set_dword(2); }, &HealthInputs::uac_on, false},
      {"UAC 1 big-endian", [&] { return uac.set(REG_DWORD_BIG_ENDIAN, big_one, 4); },
       &HealthInputs::uac_on, true},
      {"UAC as QWORD", [&] { return uac.set(REG_QWORD, &wide_zero, 8); }, &HealthInputs::uac_on,
       std::nullopt},
      {"UAC missing", [&] { return uac.remove(); }, &HealthInputs::uac_on, std::nullopt},
      {"SmartScreen Off", [&] { return smartscreen.set_text(REG_SZ, L"Off"); },
       &HealthInputs::smartscreen_on, false},
      {"SmartScreen off", [&] { return smartscreen.set_text(REG_SZ, L"off"); },
       &HealthInputs::smartscreen_on, true},
      {"SmartScreen Off expandable", [&] { return smartscreen.set_text(REG_EXPAND_SZ, L"Off"); },
       &HealthInputs::smartscreen_on, false},
      {"SmartScreen Off in a list", [&] { return smartscreen.set_text(REG_MULTI_SZ, L"Off"); },
       &HealthInputs::smartscreen_on, false},
      {"SmartScreen as DWORD", [&] { return smartscreen.set_dword(0); },
       &HealthInputs::smartscreen_on, true},
      {"SmartScreen missing", [&] { return smartscreen.remove(); }, &HealthInputs::smartscreen_on,
       true},
      {"System Restore 0", [&] { return restore.set_dword(0); }, &HealthInputs::system_restore_on,
       false},
      {"System Restore 1", [&] { return restore.set_dword(1); }, &HealthInputs::system_restore_on,
       true},
      {"System Restore as text", [&] { return restore.set_text(REG_SZ, L"1"); },
       &HealthInputs::system_restore_on, std::nullopt},
      {"System Restore missing", [&] { return restore.remove(); }, &HealthInputs::system_restore_on,
       std::nullopt},
  };
  // Traced: Defender stays on for text, three bytes or a missing value. UAC is unknown as a QWORD
  // or when missing. SmartScreen is off only for an exact "Off" in any text type. System Restore
  // is unknown as text or when missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ASSERT stops at a write the registry refused, since the probe would then read the previous
    // case's value.
    ASSERT_TRUE(c.set());
    // A fresh HealthInputs for each case, so a field the probe leaves alone cannot keep the last
    // case's answer.
    HealthInputs inputs;
    probe_security_settings(platform::system_registry(), inputs);
    EXPECT_EQ(inputs.*c.field, c.expected);
  }
  // Without its key Defender is unknown; Wine's registry has none until a test makes one.
  if (defender.remove_key()) {
    HealthInputs inputs;
    probe_security_settings(platform::system_registry(), inputs);
    EXPECT_EQ(inputs.defender_on, std::nullopt);
  }
}
#endif

}  // namespace
}  // namespace zintrel::testing
