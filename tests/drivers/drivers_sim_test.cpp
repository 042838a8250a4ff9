// The driver and Windows Update commands end to end on a simulated PC (Linux): its PowerShell
// answers the scripts from the PC's drivers and offered updates, the elevated instance is the
// built program, and its shutdown and cmd record how they were started.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "commands/sim_command_test.h"
#include "common/utf.h"
#include "drivers/driver_updates.h"
#include "drivers/restart.h"
#include "platform/files.h"
#include "platform/sim/state/sim_drivers.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_tools.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::failure;
using testing::success;

// Runs the driver, update, restart and settings commands through SimCommandTest on a simulated PC
// whose state lives in files under root_. Each test edits that state before calling a command. It
// then checks the reply, the app's events, the audit log, the registry, or the tool starts the
// simulator records. For installs, the app's ElevationAccess is swapped so they start the built
// program as a separate process that reads the same simulated state. Helpers also cover tools that
// cannot be started and tools that are started without being waited for.
class DriversSimTest : public testing::SimCommandTest {
 protected:
  // Changes the PC's drivers state.
  void change_drivers(const std::function<void(Json&)>& change) {
    // Edits the state the simulated PowerShell answers from, so it must come before the command it
    // should affect.
    change_state(platform::sim::kDriversState, change);
  }
  Json drivers_state() {
    // Reads the state back after commands have run, to see what the simulated engine recorded or
    // removed.
    return platform::sim::read_state(root_, platform::sim::kDriversState).value();
  }

  // Installs go through the built program, started elevated by the simulated consent prompt.
  void use_elevated_instance() {
    // Replaces the app's ElevationAccess. is_elevated answers no, so installs go through launch.
    app().states().manage(std::make_shared<ElevationAccess>(ElevationAccess{
        .is_elevated = [] { return false; },
        .launch =
            [](const ElevatedAction& action) {
              // Each launch starts the program built beside the test, a separate process that must
              // reach the same simulated PC.
              return launch_elevated_action_of(testing::sibling_program("zintrel"), action);
            }}));
  }

  // The arguments of each recorded start of `tool`, waiting a while for one that was started
  // without waiting for it.
  std::vector<std::vector<std::string>> started(const std::string& tool) {
    // Polls because reboot_now and open_windows_update start their tools without waiting, so their
    // record may appear late.
    std::vector<std::vector<std::string>> found;
    // Makes at most 300 reads 100 ms apart, about 30 seconds, and stops at the first read that
    // finds any start of the tool.
    for (int attempt = 0; attempt < 300 && found.empty(); ++attempt) {
      // The first read happens at once, with no sleep.
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      auto calls = platform::sim::read_tool_calls(root_);
      // A failed read fails the test at once instead of being retried.
      if (!calls.ok()) {
        ADD_FAILURE() << calls.error();
        return found;
      }
      for (const Json& call : *calls) {
        if (call["tool"] == tool)
          found.push_back(call["arguments"].get<std::vector<std::string>>());
      }
    }
    return found;
  }

  // Puts a file that cannot be started in place of the tool (a missing one would be put back).
  void break_tool(const std::string& relative) {
    // Tools are looked up under the simulated Windows/System32 folder inside root_.
    const fs::path tool = root_ / "Windows" / "System32" / relative;
    ASSERT_TRUE(platform::remove_file(tool).ok());
    testing::write_text(tool, "not a program");
  }
};

// Builds one row of the PC's driver list. version defaults to 1.0 and can be any Json, such as
// null.
Json pc_driver(const char* device, const char* date, const char* device_class, const char* provider,
               Json version = "1.0") {
  return Json{{"device", device},
              {"version", std::move(version)},
              {"date", date},
              {"class", device_class},
              {"provider", provider}};
}

// The audit keeps six of the eleven rows: two rows count as inbox, and ten count as scanned. A row
// with no device name, a class with a space in it and a date later than the state's now are not
// among the entries. Device and provider names are trimmed, a null version becomes empty, and
// age_days counts the days from the driver's date up to now.
TEST_F(DriversSimTest, TheAuditOfAFixedDriverSetGivesItsEntriesCountsAndEvents) {
  change_drivers([](Json& state) {
    state["now"] = "2026-06-01T00:00:00";
    state["drivers"] = Json::array({
        pc_driver("  NVIDIA GeForce RTX 3070 ", "2023-06-01", "DISPLAY", " NVIDIA "),
        pc_driver("Realtek PCIe GbE", "2024-06-01", "NET", "Realtek"),
        pc_driver("WAN Miniport (IP)", "2006-06-21", "NET", "Microsoft"),
        pc_driver("AMD SMBus", "2018-10-22", "SYSTEM", "Advanced Micro Devices, Inc"),
        pc_driver("USB Camera", "2026-07-01", "Camera", "Contoso"),
        pc_driver("Logitech USB Input Device", "2021-03-11", "USB", "Logitech"),
        Json{{"class", "USB"}, {"provider", "Contoso"}, {"date", "2020-01-01"}},
        pc_driver("Odd", "2020-01-01", "Bad Class", "Contoso"),
        pc_driver("Standard SATA AHCI Controller", "2006-06-21", "HDC", "Standard SATA AHCI"),
        pc_driver("Realtek High Definition Audio", "2022-01-01", "MEDIA",
                  "Realtek Semiconductor Corp.", nullptr),
        pc_driver("Intel UHD Graphics", "2020-01-15", "DISPLAY", "Intel Corporation"),
    });
  });

  // Entries follow the scanning order of their classes, with the older of the two display drivers
  // first. Tiers fall by age: 730 days is current, 1096 is aging, and 1612 or more is stale. Only
  // the USB entry is marked not important.
  EXPECT_EQ(
      call("driver_audit"),
      success(
          R"({"entries":[)"
          R"({"device":"Intel UHD Graphics","version":"1.0","date":"2020-01-15","age_days":2329,"class":"DISPLAY","provider":"Intel Corporation","tier":"stale","vendor_url":"https://www.intel.com/content/www/us/en/download-center/home.html","important":true},)"
          R"({"device":"NVIDIA GeForce RTX 3070","version":"1.0","date":"2023-06-01","age_days":1096,"class":"DISPLAY","provider":"NVIDIA","tier":"aging","vendor_url":"https://www.nvidia.com/Download/index.aspx","important":true},)"
          R"({"device":"Realtek PCIe GbE","version":"1.0","date":"2024-06-01","age_days":730,"class":"NET","provider":"Realtek","tier":"current","vendor_url":"https://www.realtek.com/en/downloads","important":true},)"
          R"({"device":"Realtek High Definition Audio","version":"","date":"2022-01-01","age_days":1612,"class":"MEDIA","provider":"Realtek Semiconductor Corp.","tier":"stale","vendor_url":"https://www.realtek.com/en/downloads","important":true},)"
          R"({"device":"AMD SMBus","version":"1.0","date":"2018-10-22","age_days":2779,"class":"SYSTEM","provider":"Advanced Micro Devices, Inc","tier":"stale","vendor_url":"https://www.amd.com/en/support","important":true},)"
          R"({"device":"Logitech USB Input Device","version":"1.0","date":"2021-03-11","age_days":1908,"class":"USB","provider":"Logitech","tier":"stale","vendor_url":"https://support.logi.com/hc/en-us/categories/360001464173","important":false}],)"
          R"("excluded_inbox":2,"total_scanned":10,"classes_scanned":8})"));

  std::vector<testing::FakeApp::Event> expected;
  // One progress event comes before each of the eight classes, starting at done 0, and a ninth
  // with done 8 and an empty class marks the end. The class order is the command's own, not the
  // order of the rows.
  const char* order[] = {"DISPLAY",   "NET",    "MEDIA", "HDC", "SYSTEM",
                         "Bad Class", "Camera", "USB",   ""};
  for (int done = 0; done < 9; ++done) {
    expected.push_back(
        {"driver-scan-progress",
         "{\"done\":" + std::to_string(done) + ",\"total\":8,\"class\":\"" + order[done] + "\"}"});
  }
  EXPECT_EQ(app().events(), expected);
}

// A failing class query fails the whole audit with PowerShell's text, and the failure comes before
// the first progress event.
TEST_F(DriversSimTest, AFailedClassListAnswersPowerShellsErrorText) {
  change_drivers([](Json& state) { state["cim_error"] = "Get-CimInstance : Invalid namespace"; });
  EXPECT_EQ(call("driver_audit"), failure("Get-CimInstance : Invalid namespace"));
  EXPECT_TRUE(app().events().empty());
}

TEST_F(DriversSimTest, WithoutPowerShellTheSearchCarriesTheStartFailure) {
  // Both commands run PowerShell, so one broken executable affects both.
  break_tool("WindowsPowerShell/v1.0/powershell.exe");
  const host::Reply reply = call("search_driver_updates");
  // The search still succeeds and carries the start failure in its error field, while the audit
  // below fails outright.
  ASSERT_TRUE(reply.success);
  const Json answer = Json::parse(reply.json);
  EXPECT_EQ(answer["updates"], Json::array());
  EXPECT_TRUE(answer["error"].get<std::string>().starts_with("could not run PowerShell: "))
      << reply.json;
  const host::Reply audit = call("driver_audit");
  EXPECT_FALSE(audit.success);
  EXPECT_NE(audit.json.find("could not run PowerShell: "), std::string::npos) << audit.json;
}

// Sizes arrive in bytes and are shown in megabytes: 12582912 / 1048576 = 12.0 and 1572864 /
// 1048576 = 1.5. A null size stays null.
TEST_F(DriversSimTest, SearchThenInstallThroughTheElevatedInstance) {
  use_elevated_instance();
  change_drivers([](Json& state) {
    state["updates"] = Json::array({
        Json{{"title", "NVIDIA - Display - 31.0"},
             {"size_bytes", 12582912},
             {"outcome", "needs_restart"}},
        Json{{"title", "Realtek - Net - 10.1"}, {"size_bytes", nullptr}, {"outcome", "installed"}},
        Json{{"title", "Intel - System - 2.0"}, {"size_bytes", 1572864}, {"outcome", "failed"}},
    });
  });
  EXPECT_EQ(call("search_driver_updates"),
            success(R"({"updates":[{"title":"NVIDIA - Display - 31.0","size_mb":12.0},)"
                    R"({"title":"Realtek - Net - 10.1","size_mb":null},)"
                    R"({"title":"Intel - System - 2.0","size_mb":1.5}],"error":null})"));
  // No reboot is pending before the install.
  EXPECT_EQ(call("reboot_pending"), success("false"));

  // Offered titles differing in case or blanks are not picked, and count as failed once each.
  EXPECT_EQ(call("install_driver_updates",
                 R"({"titles":["NVIDIA - Display - 31.0","Realtek - Net - 10.1",)"
                 R"("Realtek - Net - 10.1"," Intel - System - 2.0","intel - system - 2.0"]})"),
            success(R"({"installed":2,"failed":2,"reboot_required":true})"));
  // Four distinct titles were asked for and two were installed, so failed is 4 - 2 = 2.
  // reboot_required is true because one installed update needs a restart. The outcome file is gone
  // after the read.
  EXPECT_FALSE(fs::exists(data_dir() / kDriverUpdateOutcomeFileName));
  // The elevated run makes a system restore point before installing, and each step is audited.
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"restore-point system ok",
                                                   "driver-update windows-update ok"}));
  // After the install, the simulated PC reports a pending reboot.
  EXPECT_EQ(call("reboot_pending"), success("true"));
  EXPECT_EQ(drivers_state()["updates"].size(), 1u) << "the installed updates are no longer offered";

  // Installing the one update still offered, whose outcome is failed, gives no install, one
  // failure and no reboot.
  EXPECT_EQ(call("install_driver_updates", R"({"titles":["Intel - System - 2.0"]})"),
            success(R"({"installed":0,"failed":1,"reboot_required":false})"));
}

TEST_F(DriversSimTest, ATitleWithQuotesSubstitutionAndALineBreakReachesTheEngineAsData) {
  use_elevated_instance();
  // The title mixes single and double quotes, a subexpression, a backtick escape, a line break and
  // a statement separator.
  const std::string title = "Vendor's \"driver\" $(Remove-Item C:\\ -Recurse) `n\r\nnext';exit";
  change_drivers([&](Json& state) {
    state["updates"] =
        Json::array({Json{{"title", title}, {"size_bytes", 1}, {"outcome", "installed"}}});
  });
  Json args = Json::object();
  args["titles"] = Json::array({title});
  // The arguments are built as JSON, so the title is escaped by the writer, not by hand.
  EXPECT_EQ(call("install_driver_updates", write_json(args, JsonLayout::compact).value()),
            success(R"({"installed":1,"failed":0,"reboot_required":false})"));
  // The engine saw exactly one request, holding this title unchanged.
  EXPECT_EQ(drivers_state()["install_requests"], Json::array({Json::array({title})}));
}

// The simulated engine's error makes the instance exit with code 1. Its audit entry carries the
// engine's text, and no outcome file is left. The same error then appears in a search's error
// field, with no updates.
TEST_F(DriversSimTest, AnInstallFailureInTheInstanceIsAuditedAndLeavesNoFile) {
  use_elevated_instance();
  change_drivers([](Json& state) { state["update_error"] = "Exception from HRESULT: 0x8024402C"; });
  EXPECT_EQ(call("install_driver_updates", R"({"titles":["A"]})"),
            failure("the elevated action exited with code 1"));
  EXPECT_FALSE(fs::exists(data_dir() / kDriverUpdateOutcomeFileName));
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{
                "restore-point system ok",
                "driver-update windows-update failed: Exception from HRESULT: 0x8024402C"}));
  EXPECT_EQ(call("search_driver_updates"),
            success(R"({"updates":[],"error":"Exception from HRESULT: 0x8024402C"})"));
}

TEST_F(DriversSimTest, RebootPendingReadsEitherKey) {
  // Each key alone marks a pending reboot, and deleting it clears the answer.
  for (const char* key : {kRebootRequiredKeyPath, kRebootPendingKeyPath}) {
    ASSERT_TRUE(registry().create_key(testing::kHklm, key).ok());
    EXPECT_TRUE(reboot_pending()) << key;
    ASSERT_TRUE(registry().delete_tree(testing::kHklm, key).ok());
    EXPECT_FALSE(reboot_pending()) << key;
  }
}

// Both commands answer null at once; the tools' arguments are then read from the simulator's
// record.
TEST_F(DriversSimTest, RestartAndTheSettingsPageStartTheirToolsWithExactlyTheseArguments) {
  EXPECT_EQ(call("reboot_now"), success("null"));
  EXPECT_EQ(started("shutdown"), (std::vector<std::vector<std::string>>{
                                     {"/r", "/t", "5", "/c", "Restart requested from Zintrel"}}));
  EXPECT_EQ(call("open_windows_update"), success("null"));
  // start takes its first quoted argument as a window title, so the empty argument keeps the
  // settings URI from being taken as one.
  EXPECT_EQ(started("cmd"), (std::vector<std::vector<std::string>>{
                                {"/D", "/C", "start", "", "ms-settings:windowsupdate"}}));
}

// With both executables replaced by files that cannot start, each command fails with its own
// prefix followed by the start error.
TEST_F(DriversSimTest, WithoutTheToolsRestartAndTheSettingsPageSaySo) {
  break_tool("shutdown.exe");
  break_tool("cmd.exe");
  const host::Reply restart = call("reboot_now");
  EXPECT_FALSE(restart.success);
  EXPECT_NE(restart.json.find("could not restart: "), std::string::npos) << restart.json;
  const host::Reply page = call("open_windows_update");
  EXPECT_FALSE(page.success);
  EXPECT_NE(page.json.find("could not open Windows Update: "), std::string::npos) << page.json;
}

}  // namespace
}  // namespace zintrel
