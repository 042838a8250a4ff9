// The scheduled-task list and switch against the simulated PC's Task Scheduler, whose schtasks
// prints UTF-16 as Windows' does.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/command_harness.h"
#include "common/json_read.h"
#include "common/text.h"
#include "elevation/launch_elevated.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_scheduled_tasks.h"
#include "platform/sim/state/sim_tools.h"
#include "scheduledtasks/scheduled_tasks.h"
#include "system_tools/tool_output.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

// Exercises listing and switching scheduled tasks against a simulated Task Scheduler whose state
// lives in a JSON file under the simulation root. Each test writes that file through set_tasks and
// calls the library or the command interface through the CommandTest harness. It then checks the
// answer, the recorded schtasks argument lines, the launcher's elevation requests and the audit
// log. A switch first runs schtasks unelevated; if that is refused, it retries through the
// launcher, which either answers at once or runs the real elevated instance. PrintTo lets gtest
// print a failing ScheduledTaskEntry as compact JSON, or "?" when it cannot be written.
inline void PrintTo(const ScheduledTaskEntry& entry, std::ostream* out) {
  *out << write_json(serialize_scheduled_task(entry), JsonLayout::compact).value_or("?");
}

namespace testing {
namespace {

// Folds a Status into one string, "ok" or its error text, so a single EXPECT_EQ checks both
// success and the exact message.
std::string outcome(const Status& status) { return status.ok() ? "ok" : status.error(); }

// Builds one simulated task record; the keys in extra are merged last by update, so they add
// fields such as author or command, and they would replace path or triggers if given.
Json task(std::string path, const std::vector<std::string>& triggers, Json extra = Json::object()) {
  Json record{{"path", std::move(path)}, {"triggers", triggers}};
  record.update(extra);
  return record;
}

class ScheduledTaskTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The simulation root holds the state and tool-call files, and no test can run without it, so
    // the ASSERT ends the test here.
    auto found = platform::sim::sim_root();
    ASSERT_TRUE(found.ok()) << found.error();
    root_ = *found;
  }

  // Replaces the whole scheduled-task state. With refuse_unelevated set, the simulated schtasks
  // answers an unelevated change or create with "ERROR: Access is denied." and exit code 1, as the
  // later tests show.
  void set_tasks(Json tasks, bool refuse_unelevated = false) {
    write_text(root_ / "state" / "scheduled-tasks.json",
               Json{{"refuse_unelevated", refuse_unelevated}, {"tasks", std::move(tasks)}}.dump());
  }

  // Reads the state back after a run and returns the first record whose path matches exactly, or a
  // null Json when none does.
  Json task_state(std::string_view path) {
    auto state = platform::sim::read_state(root_, platform::sim::kScheduledTasksState);
    EXPECT_TRUE(state.ok());
    for (const Json& record : (*state)["tasks"]) {
      if (record["path"] == path) return record;
    }
    return Json();
  }

  // The arguments of every schtasks run so far, each joined with blanks.
  std::vector<std::string> schtasks_calls() {
    std::vector<std::string> calls;
    auto recorded = platform::sim::read_tool_calls(root_);
    EXPECT_TRUE(recorded.ok()) << recorded.error();
    // An unreadable call log fails the test and yields an empty list, so the dereference below is
    // never reached.
    if (!recorded.ok()) return calls;
    for (const Json& call : *recorded) {
      // Other simulated tools write to the same log; only schtasks lines are kept.
      if (call["tool"] != "schtasks") continue;
      std::string text;
      for (const Json& argument : call["arguments"]) {
        text += (text.empty() ? "" : " ") + argument.get<std::string>();
      }
      calls.push_back(text);
    }
    return calls;
  }

  // The elevated instance for real, started as the consent prompt would start it.
  Status run_real_instance(const ElevatedAction& action) {
    // Runs the sibling zintrel program with the action's flag and payload and with the
    // elevated-mark variable set, so the simulation treats the child as elevated.
    auto run = platform::run_child(sibling_program("zintrel"), {action.flag, action.payload},
                                   {.environment = {{platform::sim::kElevatedMarkVariable, "1"}}});
    if (!run.ok()) return Fail(run.error().text());
    // Any non-zero exit becomes a failure naming the code, e.g. -1 gives "the elevated action
    // exited with code -1".
    if (run->exit_code != 0) {
      return Fail("the elevated action exited with code " + std::to_string(run->exit_code));
    }
    return Ok();
  }

  std::filesystem::path root_;
};

// The shared set: two tasks excluded by path, one task with only a time trigger, one with both
// logon and boot triggers, a disabled admin-only task, and a second \alpha record that the listing
// must never reach because each path is queried once.
Json fixed_tasks() {
  return Json::array({
      task("\\Folder\\My task", {"logon"},
           {{"author", "A & B"}, {"command", "C:\\Tools\\my task.exe"}}),
      task("\\alpha", {"boot"}, {{"author", "&lt;"}, {"command", "a.exe"}}),
      task("\\Beta", {"logon"},
           {{"enabled", false},
            {"command", "b.exe"},
            {"user_id", "S-1-5-18"},
            {"admin_only", true}}),
      task("\\gamma", {"boot", "logon"}, {{"run_level", "HighestAvailable"}}),
      task("\\Timer only", {"time"}, {{"command", "t.exe"}}),
      task("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", {"boot"}),
      task("\\Zintrel Update drift watch", {"logon"}),
      task("\\MicrosoftTask", {"logon"}, {{"command", "m.exe"}}),
      task("\\alpha", {"logon"}, {{"author", "the second record is never read"}}),
  });
}

TEST_F(ScheduledTaskTest, ListsTheManageableLogonAndBootTasksByName) {
  set_tasks(fixed_tasks());
  // The order is by name, ignoring case (alpha, Beta, gamma, MicrosoftTask, My task), not by path.
  // The author "&lt;" comes back unchanged. Beta's admin_only and gamma's HighestAvailable each
  // set requires_admin, and gamma's two triggers are reported as logon.
  const std::vector<ScheduledTaskEntry> expected = {
      {"\\alpha", "alpha", "a.exe", "&lt;", true, "boot", false},
      {"\\Beta", "Beta", "b.exe", "", false, "logon", true},
      {"\\gamma", "gamma", "", "", true, "logon", true},
      {"\\MicrosoftTask", "MicrosoftTask", "m.exe", "", true, "logon", false},
      {"\\Folder\\My task", "My task", "C:\\Tools\\my task.exe", "A & B", true, "logon", false},
  };
  EXPECT_EQ(list_scheduled_tasks(), expected);
  const std::vector<std::string> calls = schtasks_calls();
  // The CSV task list is fetched first; then each listed path's XML is queried on its own.
  EXPECT_EQ(calls.front(), "/query /fo CSV /nh");
  // The duplicate \alpha record leads to a single XML query for that path.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "/query /tn \\alpha /xml"), 1);
  // Microsoft and drift-watch paths are dropped before any XML query is made for them.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) {
                            return c.find("Microsoft\\") != c.npos ||
                                   c.find("drift watch") != c.npos;
                          }),
            0);
}

TEST_F(ScheduledTaskTest, ExaminesAtMost150PathsInByteOrder) {
  Json tasks = Json::array();
  // Paths are added in reverse, so the result only matches if the code sorts them by bytes before
  // it cuts the list at 150.
  for (int i = 159; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "\\Task %03d", i);
    tasks.push_back(task(name, {"logon"}));
  }
  set_tasks(std::move(tasks));
  const std::vector<ScheduledTaskEntry> listed = list_scheduled_tasks();
  // 160 candidates, 150 kept: Task 000 through Task 149, with the ten highest paths dropped.
  ASSERT_EQ(listed.size(), 150u);
  EXPECT_EQ(listed.front().name, "Task 000");
  EXPECT_EQ(listed.back().name, "Task 149");
  // 151 is one CSV listing plus one XML query per kept path; the dropped ten are never queried.
  EXPECT_EQ(schtasks_calls().size(), 151u);
}

TEST_F(ScheduledTaskTest, AnUnreadableTaskListIsAnEmptyList) {
  // A damaged state file yields an empty list rather than an error, from the library call and from
  // the command alike.
  write_text(root_ / "state" / "scheduled-tasks.json", "{damaged");
  EXPECT_TRUE(list_scheduled_tasks().empty());
  EXPECT_EQ(call("list_scheduled_tasks"), success("[]"));
}

TEST_F(ScheduledTaskTest, ASwitchThatSchtasksAcceptsRunsHereWithOneAuditEntry) {
  set_tasks(fixed_tasks());
  // This task has no admin flag and refuse_unelevated is off, so the unelevated schtasks run
  // accepts the change and no launch is requested.
  ASSERT_EQ(
      outcome(set_scheduled_task_enabled("\\Folder\\My task", false, launcher.elevation(false))),
      "ok");
  EXPECT_EQ(task_state("\\Folder\\My task")["enabled"], false);
  EXPECT_EQ(schtasks_calls(), (std::vector<std::string>{"/change /tn \\Folder\\My task /disable"}));
  EXPECT_TRUE(launcher.launches.empty());
  // A direct success writes exactly one audit entry, with the plain path.
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"scheduled-task-change \\Folder\\My task ok"}));
}

TEST_F(ScheduledTaskTest, ARefusedSwitchIsRetriedThroughTheElevatedInstance) {
  set_tasks(fixed_tasks());
  // The launcher runs the real elevated instance instead of returning a set answer, so the change
  // really happens in the child process.
  launcher.work = [this](const ElevatedAction& action) { return run_real_instance(action); };
  // refuse_unelevated is off, so Beta's admin_only flag is what makes the unelevated run fail here
  // and the retry follow.
  ASSERT_EQ(outcome(set_scheduled_task_enabled("\\Beta", true, launcher.elevation(false))), "ok");
  // The payload is the enable flag and the path, joined by "|": here 1 enables, and the next test
  // sends 0 to disable.
  EXPECT_EQ(launcher.calls(), (std::vector<std::string>{"--elevated-task 1|\\Beta"}));
  EXPECT_EQ(task_state("\\Beta")["enabled"], true);
  // Three entries in order: the elevated instance's restore point, then its own change audited
  // with the raw payload, then the outer change audited with the plain path.
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"restore-point system ok",
                                                   "scheduled-task-change 1|\\Beta ok",
                                                   "scheduled-task-change \\Beta ok"}));
}

TEST_F(ScheduledTaskTest, ADeclinedRetryNamesBothFailures) {
  // refuse_unelevated makes even a task without the admin flag fail, and the launcher answers with
  // a failure without running anything.
  set_tasks(fixed_tasks(), /*refuse_unelevated=*/true);
  launcher.answer = Fail("the elevated action exited with code -1");
  // The combined error is schtasks' own stderr, then "; administrator retry failed: ", then the
  // launcher's error.
  const std::string expected =
      "ERROR: Access is denied.; administrator retry failed: the elevated action exited with "
      "code -1";
  EXPECT_EQ(
      outcome(set_scheduled_task_enabled("\\Folder\\My task", false, launcher.elevation(false))),
      expected);
  EXPECT_EQ(launcher.calls(), (std::vector<std::string>{"--elevated-task 0|\\Folder\\My task"}));
  // value("enabled", true) treats a missing field as enabled, so the check holds whether or not
  // the failed run wrote the field.
  EXPECT_EQ(task_state("\\Folder\\My task").value("enabled", true), true);
  // A failed switch is audited once, with the whole combined message.
  EXPECT_EQ(audit_log(), (std::vector<std::string>{"scheduled-task-change \\Folder\\My task "
                                                   "failed: " +
                                                   expected}));

  // Elevated, schtasks' own text is the answer and nothing is retried.
  EXPECT_EQ(outcome(set_scheduled_task_enabled("\\Nowhere", true, launcher.elevation(true))),
            "ERROR: The system cannot find the file specified.");
  // Already elevated, a refusal is final: the launch count stays at the one launch from above.
  EXPECT_EQ(launcher.launches.size(), 1u);
}

TEST_F(ScheduledTaskTest, WindowsTasksAreRefusedWithoutRunningAnything) {
  set_tasks(fixed_tasks());
  // The empty path is refused by the same rule as the Windows paths, and the command interface
  // below applies that rule too.
  for (const char* path :
       {"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", "\\Zintrel Update drift watch", ""}) {
    EXPECT_EQ(outcome(set_scheduled_task_enabled(path, false, launcher.elevation(false))),
              "that task is managed by Windows")
        << path;
  }
  EXPECT_EQ(call("set_scheduled_task_enabled",
                 R"({"path": "\\Microsoft\\Windows\\Something", "enabled": false})"),
            failure("that task is managed by Windows"));
  // Each refusal comes before schtasks, the launcher or the audit log is touched, and the Defrag
  // task stays enabled.
  EXPECT_TRUE(schtasks_calls().empty());
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(audit_log().empty());
  EXPECT_EQ(task_state("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag").value("enabled", true),
            true);
}

// The drift-watch task with a NUL after its name passes the comparison of the whole text; cut
// at the NUL on its way to schtasks it would be the drift-watch task itself. Neither schtasks
// nor the administrator retry may start.
TEST_F(ScheduledTaskTest, APathHoldingNulStartsNothingAndLeavesTheDriftWatchTaskAlone) {
  set_tasks(fixed_tasks());
  // The real launcher starts the child, so the retry's failure text comes from the operating
  // system rather than from a set answer.
  launcher.work = [](const ElevatedAction& action) {
    return launch_elevated_action_of(sibling_program("zintrel"), action);
  };
  // Both the direct schtasks start and the elevated start fail with this OS error 87 text.
  const std::string refused = "The parameter is incorrect. (os error 87)";
  for (const char* path :
       {R"(Zintrel Update drift watch\u0000)", R"(\\Zintrel Update drift watch\u0000\\Other)"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(
        call("set_scheduled_task_enabled",
             std::string(R"({"path": ")") + path + R"(", "enabled": false})"),
        failure("could not run schtasks: " + refused +
                "; administrator retry failed: elevation was cancelled or failed: " + refused));
  }
  EXPECT_EQ(task_state("\\Zintrel Update drift watch").value("enabled", true), true);
  // No tool-call log means no simulated tool ran at all; value_or(true) makes an unreadable entry
  // count as present, so the check fails.
  EXPECT_FALSE(platform::entry_exists(root_ / "state" / "tool-calls.jsonl").value_or(true));
}

TEST_F(ScheduledTaskTest, TheElevatedOperationParsesItsPayload) {
  set_tasks(fixed_tasks());
  // "11" is not "1", so this payload disables the task; of the flags shown, only "1" enables.
  EXPECT_EQ(outcome(change_scheduled_task_elevated("11|\\Folder\\My task")), "ok");
  EXPECT_EQ(task_state("\\Folder\\My task")["enabled"], false);
  EXPECT_EQ(outcome(change_scheduled_task_elevated("1|\\Folder\\My task")), "ok");
  EXPECT_EQ(task_state("\\Folder\\My task")["enabled"], true);
  // The refused payloads are an empty path after the separator, no separator at all, and a Windows
  // path, which gets the same message as the unelevated switch.
  const std::pair<const char*, const char*> refused[] = {
      {"1|", "invalid scheduled task payload"},
      {"1", "invalid scheduled task payload"},
      {"0|\\Microsoft\\x", "that task is managed by Windows"},
  };
  for (const auto& [payload, error] : refused) {
    EXPECT_EQ(outcome(change_scheduled_task_elevated(payload)), error) << payload;
  }
  // Only the two accepted payloads reached schtasks; each refusal ran nothing.
  EXPECT_EQ(schtasks_calls().size(), 2u);
}

// The logon task of the drift watch, by the command lines that create, query and delete it.
TEST_F(ScheduledTaskTest, TheSimulatedSchtasksCreatesQueriesAndDeletesALogonTask) {
  // The test starts unelevated with refusal on, so the first create fails with access denied.
  set_tasks(Json::array(), /*refuse_unelevated=*/true);
  const std::vector<std::string> create = {"/create", "/f",
                                           "/tn",     kDriftWatchTaskName,
                                           "/tr",     "\"C:\\Apps\\zintrel.exe\" --check-drift",
                                           "/sc",     "onlogon",
                                           "/delay",  "0002:00",
                                           "/rl",     "LIMITED"};
  const std::vector<std::string> query = {"/query", "/tn", kDriftWatchTaskName};
  const std::vector<std::string> remove = {"/delete", "/f", "/tn", kDriftWatchTaskName};
  // Each run answers with the exit code, a blank and the trimmed stderr, which is decoded from the
  // UTF-16 the simulated tool prints; "0 " therefore means success with nothing on stderr.
  auto run = [](const std::vector<std::string>& arguments) {
    auto output = system_tool_output("schtasks", arguments);
    EXPECT_TRUE(output.ok());
    return output.ok()
               ? std::to_string(output->exit_code) + " " +
                     std::string(trim_ascii_whitespace(decode_tool_output(output->stderr_bytes)))
               : "not run";
  };
  EXPECT_EQ(run(create), "1 ERROR: Access is denied.");
  set_tasks(Json::array());
  EXPECT_EQ(run(query), "1 ERROR: The system cannot find the file specified.");
  EXPECT_EQ(run(create), "0 ");
  EXPECT_EQ(run(create), "0 ") << "/f replaces the task";
  EXPECT_EQ(run(query), "0 ");
  // The stored record shows how the command line was translated: /tr becomes task_run, /sc onlogon
  // the logon trigger, /delay 0002:00 the duration PT2M, and /rl LIMITED the run level
  // LeastPrivilege.
  const Json created = task_state("\\Zintrel Update drift watch");
  EXPECT_EQ(created["task_run"], "\"C:\\Apps\\zintrel.exe\" --check-drift");
  EXPECT_EQ(created["triggers"], Json::array({"logon"}));
  EXPECT_EQ(created["delay"], "PT2M");
  EXPECT_EQ(created["run_level"], "LeastPrivilege");
  EXPECT_EQ(run(remove), "0 ");
  EXPECT_EQ(run(query), "1 ERROR: The system cannot find the file specified.");
  // A second delete fails with the same not-found text as a query.
  EXPECT_EQ(run(remove), "1 ERROR: The system cannot find the file specified.");
}

TEST_F(ScheduledTaskTest, TheListCommandAnswersRowsWithTheirKeysInOrder) {
  set_tasks(Json::array({task("\\Only", {"logon"}, {{"author", "A & B"}, {"command", "o.exe"}})}));
  // The keys come in a fixed order: path, name, command, author, enabled, trigger, requires_admin.
  EXPECT_EQ(call("list_scheduled_tasks"),
            success(R"([{"path":"\\Only","name":"Only","command":"o.exe","author":"A & B",)"
                    R"("enabled":true,"trigger":"logon","requires_admin":false}])"));
}

// A definition as Windows writes it: UTF-16 with a byte-order mark, the actions' run context
// on their opening tag, and more than one action, the first of which is the command shown.
TEST_F(ScheduledTaskTest, ATaskAsWindowsWritesItShowsItsFirstCommand) {
  const std::string xml =
      "\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
      "<Task version=\"1.4\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
      "  <RegistrationInfo>\r\n"
      "    <Date>2024-05-02T10:14:33.5123456</Date>\r\n"
      "    <Author>VENDOR\\build</Author>\r\n"
      "    <URI>\\Vendor\\Updater</URI>\r\n"
      "  </RegistrationInfo>\r\n"
      "  <Triggers>\r\n"
      "    <LogonTrigger>\r\n"
      "      <Enabled>true</Enabled>\r\n"
      "    </LogonTrigger>\r\n"
      "  </Triggers>\r\n"
      "  <Principals>\r\n"
      "    <Principal id=\"Author\">\r\n"
      "      <GroupId>S-1-5-32-545</GroupId>\r\n"
      "      <RunLevel>LeastPrivilege</RunLevel>\r\n"
      "    </Principal>\r\n"
      "  </Principals>\r\n"
      "  <Settings>\r\n"
      "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
      "    <IdleSettings>\r\n"
      "      <StopOnIdleEnd>true</StopOnIdleEnd>\r\n"
      "    </IdleSettings>\r\n"
      "    <Enabled>false</Enabled>\r\n"
      "  </Settings>\r\n"
      "  <Actions Context=\"Author\">\r\n"
      "    <Exec>\r\n"
      "      <Command>\"C:\\Program Files\\Vendor\\updater.exe\"</Command>\r\n"
      "      <Arguments>/silent</Arguments>\r\n"
      "    </Exec>\r\n"
      "    <Exec>\r\n"
      "      <Command>C:\\Windows\\System32\\cmd.exe</Command>\r\n"
      "    </Exec>\r\n"
      "  </Actions>\r\n"
      "</Task>\r\n";
  // The xml field supplies the definition the simulated schtasks prints for /xml, with the
  // byte-order mark and CRLF line ends included.
  set_tasks(Json::array({task("\\Vendor\\Updater", {"logon"}, {{"xml", xml}})}));
  // The LogonTrigger's own Enabled true is ignored; enabled comes from Settings, so it is false.
  // The command keeps its quotes, the second Exec's cmd.exe is not shown, and the group SID
  // S-1-5-32-545 with LeastPrivilege leaves requires_admin false.
  EXPECT_EQ(call("list_scheduled_tasks"),
            success(R"([{"path":"\\Vendor\\Updater","name":"Updater",)"
                    R"("command":"\"C:\\Program Files\\Vendor\\updater.exe\"",)"
                    R"("author":"VENDOR\\build","enabled":false,"trigger":"logon",)"
                    R"("requires_admin":false}])"));
}

}  // namespace
}  // namespace testing
}  // namespace zintrel
