// The drift watch on the simulated PC: the drift check through its command and through the
// logon mode of the real executable, a Windows update played between checks, the notification
// as the simulated PowerShell received it, and the logon task switched in process or through
// the real elevated instance.
#include <gtest/gtest.h>

#include "commands/command_harness.h"
#include "common/json_read.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sim/state/sim_notifications.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_scheduled_tasks.h"
#include "platform/sim/state/sim_tools.h"
#include "platform/sim/state/sim_windows_version.h"
#include "update_watch/drift_notification.h"
#include "update_watch/drift_watch_task.h"
#include "update_watch/watch_state.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::failure;
using testing::success;

// What the simulated schtasks prints when it refuses an unelevated change; it becomes the first
// half of a combined error.
constexpr char kAccessDenied[] = "ERROR: Access is denied.";
// The declined-consent text, which follows "; administrator retry failed: " in combined errors.
constexpr char kDeclined[] =
    "elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)";

class DriftWatchTest : public testing::CommandTest {
 protected:
  // Assumes the simulated PC root is set; the value is dereferenced without a check.
  static fs::path pc() { return *platform::sim::sim_root(); }

  // update_state receives a callback that always returns Ok after the edit. ASSERT_TRUE here ends
  // only this helper, not the calling test.
  static void edit_state(std::string_view name, const std::function<void(Json&)>& edit) {
    ASSERT_TRUE(platform::sim::update_state(name, [&](Json& state) {
                  edit(state);
                  return Ok();
                }).ok());
  }
  static Json state(std::string_view name) { return platform::sim::read_state(name).value(); }

  // The simulated scheduler then refuses task changes from an unelevated caller, which forces the
  // command to retry through the elevated instance.
  static void refuse_unelevated() {
    edit_state(platform::sim::kScheduledTasksState, [](Json& s) { s["refuse_unelevated"] = true; });
  }
  // The simulated consent prompt then declines, so launching the elevated instance fails.
  static void decline_consent() {
    edit_state("elevation", [](Json& s) { s["consent"] = "decline"; });
  }
  // The launcher starts the built program as the elevated instance.
  void elevate_through_program() {
    // Instead of answering a fixed status, the launcher really starts the built program, so the
    // elevated half runs out of process against the same simulated PC.
    launcher.work = [](const ElevatedAction& action) {
      return launch_elevated_action_of(testing::sibling_program("zintrel"), action);
    };
  }

  // The drift-watch task as the simulated Task Scheduler holds it, or null.
  static Json drift_task() {
    // Tasks in the root folder have paths of "\" plus their name.
    const Json tasks = state(platform::sim::kScheduledTasksState)["tasks"];
    for (const Json& task : tasks) {
      if (task["path"] == std::string("\\") + kDriftWatchTaskName) return task;
    }
    // A null Json when no task matches.
    return Json();
  }

  // The argument lists of every schtasks run so far, oldest first.
  static std::vector<std::vector<std::string>> schtasks_calls() {
    std::vector<std::vector<std::string>> calls;
    // The tool-call log lives under the PC root; only schtasks calls are kept, in recorded order.
    auto recorded = platform::sim::read_tool_calls(pc());
    EXPECT_TRUE(recorded.ok()) << recorded.error();
    if (!recorded.ok()) return calls;
    for (const Json& call : *recorded) {
      if (call["tool"] == "schtasks") calls.push_back(call["arguments"]);
    }
    return calls;
  }

  static Json shown() { return state(platform::sim::kNotificationsState)["shown"]; }
  // The shown list expected after exactly one notification: the app id, the title "Zintrel" and
  // the message.
  static Json toast(const std::string& message) {
    return Json::array(
        {Json{{"app_id", "com.oskel.zintrel-app"}, {"texts", Json::array({"Zintrel", message})}}});
  }

  platform::ChildOutcome run_logon_check() {
    // Runs the built program with --check-drift, as the logon task would. If the launch fails,
    // exit code -1 and empty output are returned so that later expectations fail instead of
    // reading a missing value.
    auto outcome = platform::run_child(testing::sibling_program("zintrel"), {"--check-drift"});
    EXPECT_TRUE(outcome.ok()) << outcome.error().text();
    return outcome.ok() ? *outcome : platform::ChildOutcome{-1, "", ""};
  }

  // The drift check's reply as a record.
  Json check() {
    // On success the reply is parsed into a record; otherwise a null Json is returned so that
    // field checks fail.
    const host::Reply reply = call("check_update_drift");
    EXPECT_TRUE(reply.success) << reply.json;
    return reply.success ? Json::parse(reply.json) : Json();
  }
};

// Three registry-table tweaks that need no rights and whose value a fresh PC does not hold yet.
std::vector<const RegistryTweak*> three_user_rows() {
  // Skips rows that need admin rights and rows whose live value cannot be read. It keeps the first
  // three rows whose live value differs from the tweak's, so applying each one really changes the
  // registry.
  std::vector<const RegistryTweak*> rows;
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    if (row.requires_admin) continue;
    auto live = read_registry_value(row.hive, row.key_path, row.value_name);
    if (live.ok() && *live != row.value && rows.size() < 3) rows.push_back(&row);
  }
  EXPECT_EQ(rows.size(), 3u);
  return rows;
}

// The first check records 22631.4037 with no previous level. Three tweaks are then applied, and an
// update to 4169 puts one value back. Drift is recomputed on every check, so the second check
// still lists that tweak even though the level no longer moves.
TEST_F(DriftWatchTest, AnUpdateThatPutsAValueBackIsFoundByTheCommandAndTheLogonCheck) {
  const Json first = check();
  EXPECT_EQ(first, Json::parse(R"({"windowsUpdated":false,"previousPatch":null,)"
                               R"("currentPatch":"22631.4037","reverted":[]})"));
  EXPECT_EQ(testing::read_text(data_dir() / "update-watch.json"),
            R"({"last_seen":{"build":22631,"ubr":4037}})");

  const auto rows = three_user_rows();
  ASSERT_EQ(rows.size(), 3u);
  std::vector<platform::sim::UpdatedValue> originals;
  for (const RegistryTweak* row : rows) {
    const testing::Target target{row->hive, std::string(row->key_path),
                                 std::string(row->value_name)};
    // The value before the tweak, so the played update can put back exactly what the PC held.
    originals.push_back({row->hive, target.path, target.name, raw(target)});
    ASSERT_EQ(call("apply_tweak", R"({"id":")" + std::string(row->id) + R"("})"), success("null"));
  }
  EXPECT_EQ(check()["reverted"], Json::array()) << "every tweak holds";

  ASSERT_TRUE(platform::sim::play_windows_update(4169, {originals[1]}).ok());
  const Json after = check();
  EXPECT_EQ(after["windowsUpdated"], true);
  EXPECT_EQ(after["previousPatch"], "22631.4037");
  EXPECT_EQ(after["currentPatch"], "22631.4169");
  EXPECT_EQ(after["reverted"], Json::array({rows[1]->id}));
  const Json again = check();
  EXPECT_EQ(again["windowsUpdated"], false) << "the level was recorded";
  EXPECT_EQ(again["previousPatch"], "22631.4169");
  EXPECT_EQ(again["reverted"], Json::array({rows[1]->id})) << "still reverted";

  // Counted beforehand so that the logon check's single new audit entry can be told apart.
  const auto audited_before = audit_log().size();
  const platform::ChildOutcome one = run_logon_check();
  EXPECT_EQ(one.exit_code, 0) << one.standard_error;
  EXPECT_EQ(one.standard_error, "");
  ASSERT_EQ(audit_log().size(), audited_before + 1);
  EXPECT_EQ(audit_log().back(), "update-drift scheduled ok (detail: 1 tweak(s) reverted)");
  EXPECT_EQ(shown(), toast("A Windows update reverted 1 tweak. Open Zintrel to re-apply it."));

  // rows[1] was never re-applied, so with the two newly restored values three tweaks are reverted
  // and the message switches to the plural.
  ASSERT_TRUE(platform::sim::play_windows_update(4170, {originals[0], originals[2]}).ok());
  const platform::ChildOutcome three = run_logon_check();
  EXPECT_EQ(three.exit_code, 0) << three.standard_error;
  EXPECT_EQ(audit_log().back(), "update-drift scheduled ok (detail: 3 tweak(s) reverted)");
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1]["texts"][1],
            "A Windows update reverted 3 tweaks. Open Zintrel to re-apply them.");
  // The logon mode records the new level just as the command does.
  EXPECT_EQ(load_watch_state(data_dir()), (PatchLevel{22631, 4170}))
      << "recorded by the logon check";
}

TEST_F(DriftWatchTest, ALogonCheckThatFindsNothingRecordsTheLevelOnly) {
  // With nothing reverted there is no audit entry and no notification, yet the current level is
  // still saved.
  const platform::ChildOutcome run = run_logon_check();
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  EXPECT_TRUE(audit_log().empty());
  EXPECT_EQ(shown(), Json::array());
  EXPECT_EQ(load_watch_state(data_dir()), (PatchLevel{22631, 4037}));
}

// A stored level equal to the current one, in another layout than ours, is rewritten as our
// record by both entry points.
TEST_F(DriftWatchTest, EveryCheckRewritesTheFileAlsoWhenTheLevelDidNotMove) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  const fs::path file = data_dir() / "update-watch.json";
  // The stored file holds the same level with ubr before build; each entry point must rewrite it
  // in the compact, build-first form.
  const std::string ours = R"({"last_seen":{"build":22631,"ubr":4037}})";
  // The first check goes through the command and the second through the child process; the file is
  // reset to the other layout before each.
  const std::function<void()> checks[] = {
      [this] { EXPECT_EQ(check()["windowsUpdated"], false); },
      [this] { EXPECT_EQ(run_logon_check().exit_code, 0); },
  };
  for (const auto& run_check : checks) {
    testing::write_text(file, R"({"last_seen":{"ubr":4037,"build":22631}})");
    run_check();
    EXPECT_EQ(testing::read_text(file), ours);
  }
}

TEST_F(DriftWatchTest, ADamagedStoreFailsBothEntryPointsWithTheStoresText) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  // "{" is not valid JSON. The expected error is taken from applied_tweak_ids, so the test does
  // not restate the store's wording.
  testing::write_text(store_path(), "{");
  const Result<std::set<std::string>> store = applied_tweak_ids(store_path());
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(call("check_update_drift"), failure(store.error()));
  const platform::ChildOutcome run = run_logon_check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.standard_error, "could not read restore state: " + store.error() + "\n");
  // Failing on the store happens before anything is recorded or audited.
  EXPECT_FALSE(*platform::entry_exists(data_dir() / "update-watch.json"));
  EXPECT_TRUE(audit_log().empty());
}

TEST_F(DriftWatchTest, AnUnreadablePatchLevelFailsTheCommandAndSilencesTheLogonCheck) {
  // UBR stored as text makes the patch level unreadable, since the revision must be a DWORD. The
  // command fails, while the logon check exits 0 and prints nothing.
  put({testing::kHklm, platform::sim::kWindowsVersionKey, "UBR"}, testing::reg_sz(u"4037"));
  EXPECT_EQ(call("check_update_drift"), failure("could not read the Windows patch level"));
  const platform::ChildOutcome run = run_logon_check();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "");
  EXPECT_FALSE(*platform::entry_exists(data_dir() / "update-watch.json")) << "nothing recorded";
}

TEST_F(DriftWatchTest, TheNotificationNeedsAStartMenuEntry) {
  ASSERT_TRUE(show_drift_notification(2).ok());
  EXPECT_EQ(shown(), toast("A Windows update reverted 2 tweaks. Open Zintrel to re-apply them."));
  // With no Start menu entries left, the simulated PowerShell exits with code 3 and prints
  // nothing, so the error text is empty and no second notification is shown.
  edit_state(platform::sim::kNotificationsState, [](Json& s) { s["start_apps"] = Json::array(); });
  EXPECT_EQ(show_drift_notification(1).error(), "") << "exit code 3 prints nothing";
  EXPECT_EQ(shown().size(), 1u);
}

TEST_F(DriftWatchTest, TheTaskIsSwitchedInProcessWithItsExactCommandLines) {
  const std::string program = path_to_utf8(*platform::current_executable_path());
  // Enabling and then disabling while unelevated. Each set runs the change and then a verifying
  // query, and each drift_watch_enabled call adds one more query, which gives the six expected
  // calls.
  ASSERT_EQ(call("set_drift_watch", R"({"enabled":true})"), success("true"));
  EXPECT_EQ(call("drift_watch_enabled"), success("true"));
  ASSERT_EQ(call("set_drift_watch", R"({"enabled":false})"), success("false"));
  EXPECT_EQ(call("drift_watch_enabled"), success("false"));

  const std::vector<std::string> query = {"/query", "/tn", "Zintrel Update drift watch"};
  const std::vector<std::vector<std::string>> expected = {
      {"/create", "/f", "/tn", "Zintrel Update drift watch", "/tr",
       "\"" + program + "\" --check-drift", "/sc", "onlogon", "/delay", "0002:00", "/rl",
       "LIMITED"},
      query,
      query,
      {"/delete", "/f", "/tn", "Zintrel Update drift watch"},
      query,
      query};
  EXPECT_EQ(schtasks_calls(), expected);
  // Nothing was refused, so no elevated instance was launched.
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"update-drift-watch enabled ok",
                                                   "update-drift-watch disabled ok"}));
}

TEST_F(DriftWatchTest, ARefusedSwitchIsRetriedThroughTheElevatedInstance) {
  refuse_unelevated();
  elevate_through_program();
  // The unelevated create is refused and then retried through the real program, which creates the
  // task itself.
  ASSERT_EQ(call("set_drift_watch", R"({"enabled":true})"), success("true"));
  EXPECT_EQ(call("drift_watch_enabled"), success("true"));
  const Json task = drift_task();
  EXPECT_EQ(task["task_run"],
            "\"" + path_to_utf8(testing::sibling_program("zintrel")) + "\" --check-drift")
      << "created by the instance, which names itself";
  EXPECT_EQ(task["run_level"], "LeastPrivilege");

  ASSERT_EQ(call("set_drift_watch", R"({"enabled":false})"), success("false"));
  EXPECT_EQ(call("drift_watch_enabled"), success("false"));
  // The payload names the direction of each retried switch.
  EXPECT_EQ(launcher.calls(), (std::vector<std::string>{"--elevated-drift-watch enable",
                                                        "--elevated-drift-watch disable"}));
  // Each elevated run writes a restore-point entry, and the calling process then audits the
  // switch.
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok", "update-drift-watch enabled ok",
                                      "restore-point system ok", "update-drift-watch disabled ok"}))
      << "the instance audits only its restore point";
}

TEST_F(DriftWatchTest, AFailedRetryAnswersBothErrorsAndAuditsNothing) {
  refuse_unelevated();
  decline_consent();
  elevate_through_program();
  // Both failures are joined in one error, the refusal first and then the retry's.
  EXPECT_EQ(call("set_drift_watch", R"({"enabled":true})"),
            failure(std::string(kAccessDenied) + "; administrator retry failed: " + kDeclined));
  // Nothing was created, so the task reads as disabled and nothing is audited.
  EXPECT_EQ(call("drift_watch_enabled"), success("false"));
  EXPECT_TRUE(audit_log().empty());
}

TEST_F(DriftWatchTest, DeletingAMissingTaskFailsWithSchtasksTextElevatedOrNot) {
  const std::string missing = "ERROR: The system cannot find the file specified.";
  elevate_through_program();
  // Unelevated, the failed delete is retried; the elevated instance fails the same way and exits
  // 1.
  EXPECT_EQ(
      call("set_drift_watch", R"({"enabled":false})"),
      failure(missing + "; administrator retry failed: the elevated action exited with code 1"));

  // Replaces the app's ElevationAccess with one that reports the process as already elevated.
  app().states().manage(std::make_shared<ElevationAccess>(launcher.elevation(true)));
  EXPECT_EQ(call("set_drift_watch", R"({"enabled":false})"), failure(missing));
  // Only the first, unelevated attempt launched anything.
  EXPECT_EQ(launcher.launches.size(), 1u) << "an elevated process does not retry";
  // The single entry is the restore point from the one elevated run; neither failed switch is
  // audited.
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"restore-point system ok"}));
}

TEST_F(DriftWatchTest, TheSwitchIsVerifiedAgainstTaskScheduler) {
  // The retry "succeeds" without touching the task: what Task Scheduler then says decides.
  refuse_unelevated();
  // With the default launcher answering Ok and doing nothing, the verifying query finds no task,
  // which fails the switch.
  EXPECT_EQ(call("set_drift_watch", R"({"enabled":true})"),
            failure("Windows did not retain the update watch task after creating it"));

  // Unelevated changes are allowed again so the task can really be created, then refused again so
  // that the disable's retry does nothing and the task stays.
  edit_state(platform::sim::kScheduledTasksState, [](Json& s) { s["refuse_unelevated"] = false; });
  ASSERT_EQ(call("set_drift_watch", R"({"enabled":true})"), success("true"));
  refuse_unelevated();
  EXPECT_EQ(call("set_drift_watch", R"({"enabled":false})"),
            failure("Windows did not remove the update watch task"));
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"update-drift-watch enabled ok"}));
}

TEST_F(DriftWatchTest, OnlyABooleanSwitchesTheTask) {
  // An integer is rejected while the arguments are read, before schtasks is ever run.
  EXPECT_EQ(call("set_drift_watch", R"({"enabled":1})"),
            failure("invalid args `enabled` for command `set_drift_watch`: invalid type: integer "
                    "`1`, expected a boolean"));
  EXPECT_TRUE(schtasks_calls().empty());
}

}  // namespace
}  // namespace zintrel
