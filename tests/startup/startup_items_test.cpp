// The startup items: the listing from the Run keys and Startup folders, the approval values, the
// orphan test, and switching an item here or through the elevated instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "commands/command_harness.h"
#include "common/time.h"
#include "platform/files.h"
#include "platform/process.h"
#include "startup/startup_items.h"
#ifndef _WIN32
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_startup.h"
#endif

namespace zintrel {

// Lets gtest print a StartupItem as compact JSON in failure messages; if writing the JSON fails it
// prints "?".
inline void PrintTo(const StartupItem& item, std::ostream* out) {
  *out << write_json(serialize_startup_item(item), JsonLayout::compact).value_or("?");
}

namespace testing {
namespace {

// Registry key paths used by the listing: the native Run key and the WOW6432Node Run key.
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRun32[] = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
// Prefix for approval values; a location subkey such as Run, Run32 or StartupFolder is appended to
// it.
constexpr char kApproved[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";

// Wraps raw bytes as a binary registry value, the type approval values are stored and compared as.
platform::RegistryData approved(std::vector<std::uint8_t> bytes) {
  return {platform::kRegBinary, std::move(bytes)};
}

// "ok", or the error text.
std::string outcome(const Status& status) { return status.ok() ? "ok" : status.error(); }

// Builds an expected item in field order. The field serialised as requires_admin is derived as
// scope == "HKLM", so an expected HKLM item always requires admin.
StartupItem item(std::string name, std::string command, std::string scope, std::string location,
                 bool enabled = true, bool orphaned = false) {
  return {std::move(name), std::move(command), scope,   std::move(location),
          enabled,         scope == "HKLM",    orphaned};
}

// The elevated instance for real: this build's executable with the flag and the payload, on
// this test's PC and data folder.
Status run_real_instance(const ElevatedAction& action) {
  // Runs the zintrel program found next to this test binary, passing exactly two arguments; a
  // launch error keeps its text, and a non-zero exit becomes an error naming the code.
  auto outcome = platform::run_child(sibling_program("zintrel"), {action.flag, action.payload});
  if (!outcome.ok()) return Fail(outcome.error().text());
  if (outcome->exit_code != 0) {
    return Fail("the elevated action exited with code " + std::to_string(outcome->exit_code));
  }
  return Ok();
}

// The fixture adds a temporary folder and points ProgramData at its ProgramData subfolder for the
// whole test, so files in the machine Startup folder belong to the test.
class StartupTest : public CommandTest {
 protected:
  // Items whose names the test gave, in the listed order; the PC's own stay out of the way.
  std::vector<StartupItem> listed(const std::set<std::string>& names) {
    std::vector<StartupItem> items;
    // Filters the full listing while keeping its order, so a test compares only its own items
    // regardless of what the PC already has.
    for (StartupItem& row : list_startup_items()) {
      if (names.contains(row.name)) items.push_back(std::move(row));
    }
    return items;
  }

  void put_run(platform::RegistryHive hive, const char* key, const std::string& name,
               const platform::RegistryData& data) {
    put({hive, key, name}, data);
  }
  void put_approved(platform::RegistryHive hive, const std::string& location,
                    const std::string& name, const std::optional<platform::RegistryData>& data) {
    put({hive, std::string(kApproved) + location, name}, data);
  }
  // Each read passes the target to preserve before reading. Tests call this once with the result
  // discarded before a change, so that call happens before the value is written.
  std::optional<platform::RegistryData> approved_value(platform::RegistryHive hive,
                                                       const std::string& location,
                                                       const std::string& name) {
    const Target target{hive, std::string(kApproved) + location, name};
    preserve(target);
    return raw(target);
  }

  // The Startup folder under a profile base, for example APPDATA for the user's items or
  // ProgramData for the machine's.
  std::filesystem::path folder_of(const std::filesystem::path& base) {
    return base / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Startup";
  }
  // Creates the parent folders, then a one-character file; only the file's existence matters to
  // the listing.
  void add_file(const std::filesystem::path& path) {
    ASSERT_TRUE(platform::create_directories(path.parent_path()).ok());
    write_text(path, "x");
  }

  TempDir files;
  ScopedEnv program_data{"ProgramData", path_to_utf8(files / "ProgramData")};
};

#ifndef _WIN32  // the seeded set is the simulated PC's
// On the simulated PC, the listing is sorted by name and mixes HKCU and HKLM Run, Run32 and both
// Startup folders. Old Updater is the disabled and orphaned case, and Printer Monitor.lnk is a
// disabled item in the machine folder.
TEST_F(StartupTest, TheSimulatedPcListsItsSeededItems) {
  auto root = platform::sim::sim_root();
  ASSERT_TRUE(root.ok()) << root.error();
  const std::filesystem::path roaming =
      platform::sim::user_profile_folder(*root, "User") / "AppData" / "Roaming";
  // APPDATA and ProgramData are pointed into the simulated PC so the folder items resolve to its
  // Startup folders.
  ScopedEnv appdata("APPDATA", path_to_utf8(roaming));
  ScopedEnv machine_data("ProgramData", path_to_utf8(platform::sim::program_data_folder(*root)));
  const std::string pf = path_to_utf8(*root / "Program Files");
  const std::vector<StartupItem> expected = {
      item("Audio Panel", pf + "/Audio Panel/panel.exe -tray", "HKLM", "run"),
      item("Cloud Drive", "\"" + pf + "/Cloud Drive/clouddrive.exe\" /background", "HKCU", "run"),
      item("Legacy Helper",
           "\"" + path_to_utf8(*root / "Program Files (x86)") + "/Legacy Helper/helper.exe\"",
           "HKLM", "run32"),
      item("Notes.lnk", path_to_utf8(folder_of(roaming) / "Notes.lnk"), "HKCU", "folder"),
      item("Old Updater", "\"" + pf + "/Old Updater/updater.exe\" --check", "HKCU", "run",
           /*enabled=*/false, /*orphaned=*/true),
      item("Printer Monitor.lnk",
           path_to_utf8(folder_of(platform::sim::program_data_folder(*root)) /
                        "Printer Monitor.lnk"),
           "HKLM", "folder", /*enabled=*/false),
      item("Team site.url", path_to_utf8(folder_of(roaming) / "Team site.url"), "HKCU", "folder"),
  };
  EXPECT_EQ(list_startup_items(), expected);
}
#endif

// The sort key is the lower-cased name, so "Zt Alpha.lnk" comes before "zt beta". "Zt Tool" (HKCU)
// and "zt tool" (HKLM) compare equal and must stay in the order they were read, HKCU first.
TEST_F(StartupTest, ListingSortsByLowerCasedNameAndKeepsSourceOrderForEqualNames) {
  const std::filesystem::path user_folder = folder_of(files / "Roaming");
  ScopedEnv appdata("APPDATA", path_to_utf8(files / "Roaming"));
  put_run(kHkcu, kRun, "Zt Tool", reg_sz(u"tool.exe --user"));
  put_run(kHklm, kRun, "zt tool", reg_sz(u"tool.exe --machine"));
  put_run(kHklm, kRun, "zt beta", reg_sz(u"beta.exe"));
  // A DWORD value in a Run key is still listed, with an empty command.
  put_run(kHklm, kRun32, "zt gamma", reg_dword(1));
  // The unnamed value, DeskTop.INI and the "zt sub" folder are all passed to listed() but are
  // absent from expected. So the listing must skip the empty-named value, desktop.ini in any
  // letter case, and subfolders.
  put_run(kHkcu, kRun, "", reg_sz(u"default value.exe"));
  add_file(user_folder / "Zt Alpha.lnk");
  add_file(user_folder / "DeskTop.INI");
  ASSERT_TRUE(platform::create_directories(user_folder / "zt sub").ok());
  add_file(folder_of(files / "ProgramData") / "zt delta.url");

  const std::vector<StartupItem> expected = {
      item("Zt Alpha.lnk", path_to_utf8(user_folder / "Zt Alpha.lnk"), "HKCU", "folder"),
      item("zt beta", "beta.exe", "HKLM", "run"),
      item("zt delta.url", path_to_utf8(folder_of(files / "ProgramData") / "zt delta.url"), "HKLM",
           "folder"),
      item("zt gamma", "", "HKLM", "run32"),
      item("Zt Tool", "tool.exe --user", "HKCU", "run"),
      item("zt tool", "tool.exe --machine", "HKLM", "run"),
  };
  EXPECT_EQ(listed({"Zt Alpha.lnk", "zt beta", "zt delta.url", "zt gamma", "Zt Tool", "zt tool",
                    "DeskTop.INI", "zt sub", ""}),
            expected);
}

// The item is disabled exactly when the first approval byte is odd: 3 and 7 disable, 2 and 6 do
// not. Bytes after the first are ignored, and both an empty value and no value at all leave the
// item enabled.
TEST_F(StartupTest, OnlyTheLowestBitOfTheFirstApprovalByteDisables) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> bytes;
    bool enabled;
  };
  const Case cases[] = {
      {"zt three", std::vector<std::uint8_t>{3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
      {"zt seven", std::vector<std::uint8_t>{7}, false},
      {"zt two", std::vector<std::uint8_t>{2, 0, 0, 0}, true},
      {"zt six", std::vector<std::uint8_t>{6}, true},
      {"zt empty", std::vector<std::uint8_t>{}, true},
      {"zt missing", std::nullopt, true},
  };
  std::set<std::string> names;
  for (const Case& c : cases) {
    put_run(kHkcu, kRun, c.name, reg_sz(u"x.exe"));
    // For the missing case, nullopt is passed instead of bytes, so that item has no approval
    // value.
    put_approved(kHkcu, "Run", c.name, c.bytes ? std::optional(approved(*c.bytes)) : std::nullopt);
    names.insert(c.name);
  }
  for (const StartupItem& row : listed(names)) {
    // Every listed name came from cases, so find_if always finds a match here.
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const Case& x) { return row.name == x.name; });
    EXPECT_EQ(row.enabled, c->enabled) << row.name;
  }
}

// A command counts as orphaned only when its program path can be judged and the file is missing.
// Quoted and unquoted absolute paths, with variables expanded, are checked on disk. A bare name
// such as tool.exe, rundll32, a path through an unset variable and a blank command all count as
// not orphaned.
TEST_F(StartupTest, OrphanTestJudgesTheProgramPathOfTheCommand) {
  const std::filesystem::path present = files / "Present Tool" / "tool.exe";
  add_file(present);
  const std::string gone = path_to_utf8(files / "Gone Tool" / "tool.exe");
  // An unquoted upper-case path whose folder does not exist.
  const std::string gone_caps = path_to_utf8(files / "GoneTool" / "TOOL.EXE");
  ScopedEnv tools("ZT_TOOLS", path_to_utf8(files.path()));
  ScopedEnv unset("ZT_UNSET_VARIABLE", std::nullopt);
  struct Case {
    std::string command;
    bool orphaned;
  };
  const Case cases[] = {
      {"\"" + gone + "\" --minimized", true},
      {"\"" + path_to_utf8(present) + "\" --minimized", false},
      {gone_caps + " /s", true},
      {path_to_utf8(present) + " -a -b", false},
      {"tool.exe --background", false},
      {"rundll32 something,Entry", false},
      {"\"%ZT_TOOLS%/Gone Tool/tool.exe\"", true},
      {"\"%ZT_TOOLS%/Present Tool/tool.exe\"", false},
      {"\"%ZT_UNSET_VARIABLE%/Gone/tool.exe\"", false},
      {"   ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_startup_command_orphaned(c.command), c.orphaned) << c.command;
  }
}

// Switching a user item off writes 12 bytes: 3,0,0,0 followed by an 8-byte time. Switching it on
// writes 2 and eleven zeros. Neither switch launches anything, and each adds one audit line.
TEST_F(StartupTest, SwitchingAUserItemWritesTheApprovalValueHereWithOneAuditEntry) {
  put_run(kHkcu, kRun, "zt user tool", reg_sz(u"x.exe"));
  (void)approved_value(kHkcu, "Run", "zt user tool");
  const std::uint64_t before = unix_seconds_now();
  ASSERT_TRUE(
      set_startup_enabled("HKCU", "run", "zt user tool", false, launcher.elevation(false)).ok());
  const std::uint64_t after = unix_seconds_now();
  auto value = approved_value(kHkcu, "Run", "zt user tool");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, platform::kRegBinary);
  ASSERT_EQ(value->bytes.size(), 12u);
  EXPECT_EQ(std::vector<std::uint8_t>(value->bytes.begin(), value->bytes.begin() + 4),
            (std::vector<std::uint8_t>{3, 0, 0, 0}));
  std::uint64_t filetime = 0;
  // Reads bytes 4 to 11 as little-endian: byte 11 is shifted in first and ends up as the highest
  // byte.
  for (int i = 7; i >= 0; --i) filetime = (filetime << 8) | value->bytes[4 + i];
  // The time must be whole seconds (a multiple of 10,000,000 units) and must fall between the
  // before and after readings, scaled by 10,000,000 and shifted by the same fixed offset.
  EXPECT_EQ(filetime % 10'000'000, 0u);
  EXPECT_GE(filetime, before * 10'000'000 + 116444736000000000ULL);
  EXPECT_LE(filetime, after * 10'000'000 + 116444736000000000ULL);
  EXPECT_FALSE(listed({"zt user tool"}).front().enabled);

  ASSERT_TRUE(
      set_startup_enabled("HKCU", "run", "zt user tool", true, launcher.elevation(false)).ok());
  EXPECT_EQ(approved_value(kHkcu, "Run", "zt user tool"),
            approved({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"startup-change zt user tool ok",
                                                   "startup-change zt user tool ok"}));
}

// The lower-case scope "hklm" is not "HKLM", so it is treated as the user's and written under HKCU
// without elevation. The approval subkey follows the location: run32 maps to Run32, folder to
// StartupFolder.
TEST_F(StartupTest, ApprovalKeyFollowsTheLocationAndAnyOtherScopeIsTheUsers) {
  (void)approved_value(kHkcu, "Run32", "zt odd scope");
  (void)approved_value(kHkcu, "StartupFolder", "zt file.lnk");
  ASSERT_TRUE(
      set_startup_enabled("hklm", "run32", "zt odd scope", false, launcher.elevation(false)).ok());
  ASSERT_TRUE(
      set_startup_enabled("HKCU", "folder", "zt file.lnk", false, launcher.elevation(false)).ok());
  EXPECT_EQ(approved_value(kHkcu, "Run32", "zt odd scope")->bytes.front(), 3);
  EXPECT_EQ(approved_value(kHkcu, "StartupFolder", "zt file.lnk")->bytes.front(), 3);
  EXPECT_TRUE(launcher.launches.empty());
}

// Without elevation, an HKLM change launches the elevated instance with the payload
// scope|location|0-or-1|name. The name may contain "|" because it is the last field.
TEST_F(StartupTest, AMachineItemWithoutElevationGoesThroughTheElevatedInstance) {
  put_run(kHklm, kRun, "zt machine|tool", reg_sz(u"x.exe"));
  (void)approved_value(kHklm, "Run", "zt machine|tool");
  // The fake launcher runs the real child process, so the approval value is written by that
  // process.
  launcher.work = run_real_instance;
  ASSERT_TRUE(
      set_startup_enabled("HKLM", "run", "zt machine|tool", false, launcher.elevation(false)).ok());
  EXPECT_EQ(launcher.calls(),
            (std::vector<std::string>{"--elevated-startup HKLM|run|0|zt machine|tool"}));
  EXPECT_FALSE(listed({"zt machine|tool"}).front().enabled);
  EXPECT_EQ(approved_value(kHklm, "Run", "zt machine|tool")->bytes.front(), 3);

  ASSERT_TRUE(
      set_startup_enabled("HKLM", "run", "zt machine|tool", true, launcher.elevation(false)).ok());
  EXPECT_EQ(launcher.calls().back(), "--elevated-startup HKLM|run|1|zt machine|tool");
  EXPECT_TRUE(listed({"zt machine|tool"}).front().enabled);
  EXPECT_EQ(approved_value(kHklm, "Run", "zt machine|tool"),
            approved({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Only the instance audits: its restore point and its change, twice.
  const std::vector<std::string> log = audit_log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "startup-change HKLM|run|0|zt machine|tool ok"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "startup-change HKLM|run|1|zt machine|tool ok"), 1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.starts_with("startup"); }),
            2);
}

// When the prompt is declined, the result is exactly the launcher's error text and nothing is
// audited. Once elevated, the same change is written in this process and audited here, while the
// launch count stays at the single launch from the declined attempt.
TEST_F(StartupTest, ADeclinedPromptAnswersTheLauncherTextAndAuditsNothing) {
  launcher.answer =
      Fail("elevation was cancelled or failed: The operation was canceled by the user.");
  EXPECT_EQ(
      outcome(set_startup_enabled("HKLM", "folder", "zt x.lnk", false, launcher.elevation(false))),
      outcome(launcher.answer));
  EXPECT_TRUE(audit_log().empty());
  // Elevated, the machine's item is written here.
  (void)approved_value(kHklm, "StartupFolder", "zt x.lnk");
  ASSERT_TRUE(
      set_startup_enabled("HKLM", "folder", "zt x.lnk", false, launcher.elevation(true)).ok());
  EXPECT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(approved_value(kHklm, "StartupFolder", "zt x.lnk")->bytes.front(), 3);
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"startup-change zt x.lnk ok"}));
}

// The payload is scope|location|flag|name. Only a flag of "1" enables, so "yes" disables. A
// missing field, an empty scope or an empty name gives "invalid startup payload". A location that
// is empty or not lower case gives "invalid startup location". None of the refused payloads
// changes the stored value.
TEST_F(StartupTest, ElevatedPayloadIsCheckedBeforeAnythingIsWritten) {
  (void)approved_value(kHklm, "Run", "zt a|b");
  ASSERT_TRUE(change_startup_item_elevated("HKLM|run|0|zt a|b").ok());
  EXPECT_EQ(approved_value(kHklm, "Run", "zt a|b")->bytes.front(), 3);
  ASSERT_TRUE(change_startup_item_elevated("HKLM|run|yes|zt a|b").ok());
  EXPECT_EQ(approved_value(kHklm, "Run", "zt a|b")->bytes.front(), 3) << "only 1 enables";

  const std::pair<const char*, const char*> refused[] = {
      {"HKLM|run|0", "invalid startup payload"},
      {"HKLM|run|0|", "invalid startup payload"},
      {"|run|0|zt a|b", "invalid startup payload"},
      {"HKLM", "invalid startup payload"},
      {"HKLM|Run|0|zt a|b", "invalid startup location"},
      {"HKLM||0|zt a|b", "invalid startup location"},
  };
  for (const auto& [payload, error] : refused) {
    EXPECT_EQ(outcome(change_startup_item_elevated(payload)), error) << payload;
  }
  EXPECT_EQ(approved_value(kHklm, "Run", "zt a|b")->bytes.front(), 3);
}

// The child audits even a malformed payload, recording the raw payload and the error, then exits
// non-zero.
TEST_F(StartupTest, TheElevatedInstanceAuditsAMalformedPayloadAndFails) {
  EXPECT_FALSE(run_real_instance({"--elevated-startup", "HKLM|run"}).ok());
  const std::vector<std::string> log = audit_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "startup-change HKLM|run failed: invalid startup payload");
}

// Arguments are checked before any work: an unknown location, a missing name or a non-boolean
// enabled each fail with no audit line. The list command answers with JSON items, with
// requires_admin true for an HKLM item.
TEST_F(StartupTest, CommandsPassTheirArgumentsOnAndAnswerTheList) {
  EXPECT_EQ(call("set_startup_enabled",
                 R"({"scope": "HKCU", "location": "runonce", "name": "x", "enabled": false})"),
            failure("unknown startup location: runonce"));
  EXPECT_EQ(
      call("set_startup_enabled", R"({"scope": "HKCU", "location": "run", "enabled": false})"),
      failure("invalid args `name` for command `set_startup_enabled`: command "
              "set_startup_enabled missing required key name"));
  EXPECT_EQ(call("set_startup_enabled",
                 R"({"scope": "HKCU", "location": "run", "name": "x", "enabled": "true"})"),
            failure("invalid args `enabled` for command `set_startup_enabled`: invalid type: "
                    "string \"true\", expected a boolean"));
  EXPECT_TRUE(audit_log().empty());

  put_run(kHklm, kRun, "zt listed", reg_sz(u"x.exe"));
  const host::Reply reply = call("list_startup_items");
  ASSERT_TRUE(reply.success) << reply.json;
  EXPECT_NE(reply.json.find(R"({"name":"zt listed","command":"x.exe","scope":"HKLM",)"
                            R"("location":"run","enabled":true,"requires_admin":true,)"
                            R"("orphaned":false})"),
            std::string::npos)
      << reply.json;
}

}  // namespace
}  // namespace testing
}  // namespace zintrel
