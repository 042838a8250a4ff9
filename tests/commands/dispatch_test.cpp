// The dispatcher's name matching, the host's answer for other names, the argument readers'
// texts, and the commands that read nothing.
#include <gtest/gtest.h>

#include <set>

#include "command_harness.h"
#include "commands/command_args.h"
#include "commands/command_dispatcher.h"
#include "commands/command_table.h"

namespace zintrel {
namespace {

using host::Reply;
using testing::byte_body;
using testing::call_command;
using testing::failure;
using testing::success;

using DispatchTest = testing::CommandTest;

// Each entry is looked up by its own name and must come back as that very entry. A second entry
// with the same name cannot pass, because one pointer cannot equal two entries. The collected
// names must then equal the listed set exactly, so adding or removing a command means changing
// this list.
TEST(CommandTableTest, HoldsTheCommandsWhoseBackEndExists) {
  std::set<std::string_view> names;
  for (const CommandEntry& entry : command_table()) {
    names.insert(entry.name);
    EXPECT_EQ(find_command(entry.name), &entry) << entry.name;
    // Only the cleanup-target list, the two measurement histories, the processor clock and the
    // game-session list and switch run on the event-loop thread.
    static const std::set<std::string_view> kSync = {
        "list_cleanup_targets",  "list_health_history",       "list_baselines",
        "add_game_session",      "remove_game_session",       "list_game_sessions",
        "game_sessions_enabled", "set_game_sessions_enabled", "cpu_clock"};
    // An entry is sync exactly when its name is in kSync; every other entry must have another
    // mode.
    EXPECT_EQ(entry.mode == CommandMode::sync, kSync.contains(entry.name)) << entry.name;
  }
  EXPECT_EQ(names, (std::set<std::string_view>{"add_game_session",
                                               "adopt_legacy_avatar",
                                               "advise_tweaks",
                                               "apply_tweak",
                                               "apply_tweaks",
                                               "capture_profile",
                                               "check_update_drift",
                                               "clean_app_caches",
                                               "clean_cookies",
                                               "clean_ram",
                                               "clear_account_token",
                                               "clear_audit_log",
                                               "clear_avatar",
                                               "clear_crash_reports",
                                               "close_hud_overlay",
                                               "compare_kavrin_profiles",
                                               "cookie_whitelist",
                                               "cpu_benchmark",
                                               "cpu_clock",
                                               "delete_files",
                                               "delete_profile",
                                               "discard_legacy_avatar",
                                               "disk_health",
                                               "drift_watch_enabled",
                                               "driver_audit",
                                               "export_profile",
                                               "flush_dns_cache",
                                               "fps_snapshot",
                                               "fps_status",
                                               "game_sessions_enabled",
                                               "gpu_power_info",
                                               "health_report",
                                               "hud_is_compact",
                                               "hud_is_open",
                                               "hud_snapshot",
                                               "import_profile",
                                               "install_driver_updates",
                                               "list_audit_log",
                                               "list_baselines",
                                               "list_browser_cleanup",
                                               "list_cleanup_targets",
                                               "list_crash_reports",
                                               "list_drives_cmd",
                                               "list_game_sessions",
                                               "list_health_history",
                                               "list_profiles",
                                               "list_scheduled_tasks",
                                               "list_startup_items",
                                               "list_tweaks",
                                               "open_hud_overlay",
                                               "open_windows_update",
                                               "optimize_disk",
                                               "preview_cleanup",
                                               "preview_kavrin_report",
                                               "purge_standby_memory",
                                               "read_account_token",
                                               "read_avatar",
                                               "read_profile_file",
                                               "reboot_now",
                                               "reboot_pending",
                                               "remove_game_session",
                                               "reset_cookie_whitelist",
                                               "restore_cookies",
                                               "rollback_tweak",
                                               "rollback_tweaks",
                                               "run_baseline",
                                               "run_browser_cleanup",
                                               "run_cleanup",
                                               "run_cleanup_selected",
                                               "run_system_repair",
                                               "save_avatar",
                                               "save_kavrin_report",
                                               "save_profile",
                                               "scan_app_caches",
                                               "scan_cookies",
                                               "scan_duplicates",
                                               "scan_large_files",
                                               "scan_relevant_ids",
                                               "search_driver_updates",
                                               "secure_defrag",
                                               "set_cookie_whitelist",
                                               "set_drift_watch",
                                               "set_game_sessions_enabled",
                                               "set_gpu_profile",
                                               "set_hud_click_through",
                                               "set_hud_compact",
                                               "set_scheduled_task_enabled",
                                               "set_startup_enabled",
                                               "shred_files",
                                               "start_fps_capture",
                                               "stop_fps_capture",
                                               "store_account_token",
                                               "system_profile",
                                               "system_stats",
                                               "thermal_report",
                                               "top_memory_processes",
                                               "write_profile_file",
                                               "x3d_align",
                                               "x3d_processes",
                                               "x3d_report",
                                               "x3d_reset"}));
}

// Each registered name is called with empty object arguments. Any reply other than not-found
// passes, including a failure from the command itself.
TEST_F(DispatchTest, EveryRegisteredNameIsTaken) {
  for (const CommandEntry& entry : command_table()) {
    const std::string name(entry.name);
    EXPECT_NE(call(name, "{}"), failure(command_not_found_text(name))) << name;
  }
}

TEST_F(DispatchTest, OtherNamesAreAnsweredNotFoundWithTheNameAsSent) {
  // Near misses of real names: other case, a surrounding space, one letter short or long, a
  // trailing newline, and an embedded NUL kept by the explicit length 12. Matching is exact on the
  // bytes.
  const std::string names[] = {
      "Apply_tweak",   "APPLY_TWEAK",
      " apply_tweak",  "apply_tweak ",
      "apply_twea",    "apply",
      "apply_tweakss", "",
      "list_tweaks\n", std::string("list_tweaks\0", 12),
      "advise_tweak",  "list_cleanup_targets_",
  };
  for (const std::string& name : names) {
    // The not-found text carries the name as sent, whatever bytes it holds.
    EXPECT_EQ(call(name, R"({"id":"dark_mode"})"), failure("Command " + name + " not found"))
        << name;
  }
  // An empty name leaves two spaces in the text.
  EXPECT_EQ(call("", "{}"), failure("Command  not found"));
  // None of these calls launched anything or wrote to the audit log.
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(audit_log().empty());
}

// Calls the dispatcher directly. For a name it does not take, it returns false, never invokes the
// reply handle and leaves the reply pending with the call's name unchanged, so its caller can
// still answer.
TEST(CommandDispatcherTest, LeavesACallItDoesNotTakeUnanswered) {
  testing::FakeApp app(std::nullopt);
  int answers = 0;
  // The handle counts its answers, so any answer from the dispatcher would show as a nonzero
  // count.
  host::CommandCall call{"Apply_tweak", JsonValue(), "main",
                         host::ReplyHandle([&](host::Reply) { ++answers; })};
  EXPECT_FALSE(command_dispatcher(app, call));
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(call.reply.pending());
  EXPECT_EQ(call.name, "Apply_tweak");
}

// One wire-argument case: the command, its JSON arguments and the expected error text.
struct ArgCase {
  const char* command;
  const char* args;
  const char* reply;  // the error text
};

// Faults of wire arguments: each answered with the host's text before anything is touched.
TEST_F(DispatchTest, ArgumentFaultsAreAnsweredWithTheHostsText) {
  // Arguments that are not an object, or an object whose key is spelled ID, read as a missing key.
  // A present key of the wrong type names the JSON type found and the type expected. watts is read
  // before lockClockMhz, so with both wrong only watts is reported. 4294967296 is one past the
  // largest u32.
  const ArgCase cases[] = {
      {"apply_tweak", "{}",
       "invalid args `id` for command `apply_tweak`: command apply_tweak missing required key id"},
      {"apply_tweak", R"({"ID":"dark_mode","ids":["dark_mode"]})",
       "invalid args `id` for command `apply_tweak`: command apply_tweak missing required key id"},
      {"apply_tweak", R"(["dark_mode"])",
       "invalid args `id` for command `apply_tweak`: command apply_tweak missing required key id"},
      {"apply_tweak", "null",
       "invalid args `id` for command `apply_tweak`: command apply_tweak missing required key id"},
      {"apply_tweak", R"({"id":5})",
       "invalid args `id` for command `apply_tweak`: invalid type: integer `5`, expected a "
       "string"},
      {"apply_tweak", R"({"id":null})",
       "invalid args `id` for command `apply_tweak`: invalid type: null, expected a string"},
      {"rollback_tweak", R"({"id":1.5})",
       "invalid args `id` for command `rollback_tweak`: invalid type: floating point `1.5`, "
       "expected a string"},
      {"rollback_tweak", R"({"id":["dark_mode"]})",
       "invalid args `id` for command `rollback_tweak`: invalid type: a sequence, expected a "
       "string"},
      {"apply_tweaks", R"({"id":["dark_mode"]})",
       "invalid args `ids` for command `apply_tweaks`: command apply_tweaks missing required key "
       "ids"},
      {"apply_tweaks", R"({"ids":"dark_mode"})",
       "invalid args `ids` for command `apply_tweaks`: invalid type: string \"dark_mode\", "
       "expected a sequence"},
      {"apply_tweaks", R"({"ids":null})",
       "invalid args `ids` for command `apply_tweaks`: invalid type: null, expected a sequence"},
      {"rollback_tweaks", R"({"ids":["dark_mode",5]})",
       "invalid args `ids` for command `rollback_tweaks`: invalid type: integer `5`, expected a "
       "string"},
      {"rollback_tweaks", R"({"ids":{"0":"dark_mode"}})",
       "invalid args `ids` for command `rollback_tweaks`: invalid type: a map, expected a "
       "sequence"},
      {"set_gpu_profile", R"({"lockClockMhz":1800})",
       "invalid args `watts` for command `set_gpu_profile`: command set_gpu_profile missing "
       "required key watts"},
      {"set_gpu_profile", R"({"watts":4294967296})",
       "invalid args `watts` for command `set_gpu_profile`: invalid value: integer "
       "`4294967296`, expected u32"},
      {"set_gpu_profile", R"({"watts":"250"})",
       "invalid args `watts` for command `set_gpu_profile`: invalid type: string \"250\", "
       "expected u32"},
      {"set_gpu_profile", R"({"watts":250.5,"lockClockMhz":"x"})",
       "invalid args `watts` for command `set_gpu_profile`: invalid type: floating point "
       "`250.5`, expected u32"},
      {"set_gpu_profile", R"({"watts":250,"lockClockMhz":-1})",
       "invalid args `lockClockMhz` for command `set_gpu_profile`: invalid value: integer "
       "`-1`, expected u32"},
      {"set_gpu_profile", R"({"watts":250,"lockClockMhz":"1800"})",
       "invalid args `lockClockMhz` for command `set_gpu_profile`: invalid type: string "
       "\"1800\", expected u32"},
  };
  for (const ArgCase& c : cases) {
    EXPECT_EQ(call(c.command, c.args), failure(c.reply)) << c.command << " " << c.args;
  }
  // No refused call launched anything, wrote to the audit log or created the tweak store.
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(audit_log().empty());
  EXPECT_FALSE(std::filesystem::exists(store_path()));
}

// Without the rights the profile goes to the instance as one payload; a clock that is null or
// missing is no clock.
TEST_F(DispatchTest, AGpuProfileIsLaunchedAsItsPayload) {
  // A lockClockMhz that is absent or null is sent as release; a number is sent as it is, after the
  // watts and a colon.
  for (const char* args : {R"({"watts":250})", R"({"watts":250,"lockClockMhz":null})",
                           R"({"watts":250,"lockClockMhz":1800})"}) {
    // Without the rights each profile goes to the launcher, whose answer here is success, and the
    // reply is null.
    EXPECT_EQ(call("set_gpu_profile", args), success("null")) << args;
  }
  EXPECT_EQ(launcher.calls(), (std::vector<std::string>{"--elevated-gpupower 250:release",
                                                        "--elevated-gpupower 250:release",
                                                        "--elevated-gpupower 250:1800"}));
  // Once the launcher fails, its text is the reply and nothing is audited. 0 and 4294967295, the
  // two ends of the u32 range, are both accepted and sent unchanged.
  launcher.answer = Fail("the elevated action exited with code 1");
  EXPECT_EQ(call("set_gpu_profile", R"({"watts":0,"lockClockMhz":4294967295})"),
            failure("the elevated action exited with code 1"));
  EXPECT_EQ(launcher.calls().back(), "--elevated-gpupower 0:4294967295");
  EXPECT_TRUE(audit_log().empty());
}

// A byte payload is refused by each reader, with that reader's key and command in the text,
// instead of being read as a missing key.
TEST_F(DispatchTest, AByteBodyIsRefusedByEveryArgumentRead) {
  EXPECT_EQ(call_command(app(), "apply_tweak", byte_body()),
            failure("invalid args `id` for command `apply_tweak`: command apply_tweak expected a "
                    "value for key id but the IPC call used a bytes payload"));
  EXPECT_EQ(call_command(app(), "rollback_tweaks", byte_body()),
            failure("invalid args `ids` for command `rollback_tweaks`: command rollback_tweaks "
                    "expected a value for key ids but the IPC call used a bytes payload"));
  EXPECT_TRUE(audit_log().empty());
}

// The commands that read nothing from the wire answer alike whatever the call carries.
TEST_F(DispatchTest, ACommandThatReadsNoArgumentIgnoresWhatArgsHold) {
  // Each command's reply to empty object arguments is the reference. Objects with unrelated keys,
  // an array, null, a string, a number and a byte payload must all give that same reply.
  for (const char* command : {"scan_relevant_ids", "list_cleanup_targets", "list_audit_log",
                              "list_crash_reports", "list_tweaks"}) {
    const Reply first = call(command, "{}");
    EXPECT_TRUE(first.success) << command << ": " << first.json;
    for (const char* args : {R"({"id":5,"ids":null})", "[]", "null", "\"x\"", "7"}) {
      EXPECT_EQ(call(command, args), first) << command << " " << args;
    }
    // Even a byte payload, which every argument reader refuses, gives the reference reply.
    EXPECT_EQ(call_command(app(), command, byte_body()), first) << command;
  }
}

// The replies are compared as exact text, so the key order, the punctuation and the wording of
// names and descriptions are all fixed here.
TEST_F(DispatchTest, TheFixedListsAnswerTheirExactJson) {
  EXPECT_EQ(call("list_cleanup_targets"),
            success(R"([{"id":"temp_cleanup","name":"Clean temporary files","description":)"
                    R"("Moves the contents of %TEMP% to the Recycle Bin: you can restore it at )"
                    R"(any time, nothing is deleted permanently.","requires_admin":false},)"
                    R"({"id":"winupdate_cache_cleanup","name":"Clear Windows Update cache",)"
                    R"("description":"Moves already-installed Windows Update packages to the )"
                    R"(Recycle Bin (requires administrator rights).","requires_admin":true}])"));
  // scan_relevant_ids answers these tweak ids in this order.
  EXPECT_EQ(call("scan_relevant_ids"),
            success(R"(["priority_separation","hardware_gpu_scheduling",)"
                    R"("network_throttling_index","system_responsiveness",)"
                    R"("disable_startup_delay","disable_power_throttling",)"
                    R"("disable_background_apps","disable_delivery_optimization",)"
                    R"("power_plan_performance","network_latency",)"
                    R"("disable_windows_search_service"])"));
}

// The readers the later commands use, with the texts of each refusal.
struct ReaderCase {
  const char* args;
  const char* expected;  // the value read, as text, or the cause of the refusal
};

// Runs the reader named by type on the key pid and renders its outcome as one string: the error
// text on refusal, the number, "absent" for an empty optional, or true/false. An unknown type
// gives "unknown type", which matches no expectation.
std::string read_as_text(const host::CommandCall& call, std::string_view type) {
  auto text_of = [](const auto& result, auto show) -> std::string {
    if (!result.ok()) return result.error();
    return show(*result);
  };
  auto number = [](auto v) { return std::to_string(v); };
  auto optional = [](auto v) { return v ? std::to_string(*v) : std::string("absent"); };
  if (type == "u32") return text_of(read_u32_arg(call, "pid"), number);
  if (type == "u64") return text_of(read_u64_arg(call, "pid"), number);
  if (type == "u32?") return text_of(read_optional_u32_arg(call, "pid"), optional);
  if (type == "u64?") return text_of(read_optional_u64_arg(call, "pid"), optional);
  if (type == "bool")
    return text_of(read_bool_arg(call, "pid"),
                   [](bool v) { return std::string(v ? "true" : "false"); });
  return "unknown type";
}

// 4294967295, the largest u32, passes; one more is refused, as is -1. 1e3 is a floating-point
// literal and is refused even though its value is whole, and it is shown as 1000.0. The optional
// readers take a missing key, a null and non-object arguments as absent, but refuse a present
// value of the wrong type.
TEST(CommandArgsTest, NumbersAndBooleansAreReadAsTheTableSays) {
  const std::string prefix = "invalid args `pid` for command `x3d_reset`: ";
  const std::pair<const char*, std::vector<ReaderCase>> by_type[] = {
      {"u32",
       {{R"({"pid":0})", "0"},
        {R"({"pid":4294967295})", "4294967295"},
        {R"({"pid":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"pid":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"pid":1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"pid":1e3})", "invalid type: floating point `1000.0`, expected u32"},
        {R"({"pid":"5"})", "invalid type: string \"5\", expected u32"},
        {R"({"pid":null})", "invalid type: null, expected u32"},
        {R"({"PID":5})", "command x3d_reset missing required key pid"}}},
      {"u64",
       {{R"({"pid":18446744073709551615})", "18446744073709551615"},
        {R"({"pid":-5})", "invalid value: integer `-5`, expected u64"},
        {R"({"pid":true})", "invalid type: boolean `true`, expected u64"}}},
      {"u32?",
       {{"{}", "absent"},
        {R"({"pid":null})", "absent"},
        {R"({"pid":7})", "7"},
        {R"({"pid":-1})", "invalid value: integer `-1`, expected u32"}}},
      {"u64?", {{"[]", "absent"}, {R"({"pid":"7"})", "invalid type: string \"7\", expected u64"}}},
      {"bool",
       {{R"({"pid":false})", "false"},
        {R"({"pid":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"pid":"true"})", "invalid type: string \"true\", expected a boolean"}}},
  };
  // Each case is parsed into a call for x3d_reset. Expected texts starting with invalid or command
  // are refusals and get the prefix; the rest are values, compared as they are.
  for (const auto& [type, cases] : by_type) {
    for (const ReaderCase& c : cases) {
      JsonResult<JsonValue> args = parse_json(c.args);
      ASSERT_TRUE(args.ok()) << c.args;
      const host::CommandCall call{"x3d_reset", *args, "main", {}};
      const std::string expected = std::string(c.expected);
      const bool refused = expected.starts_with("invalid") || expected.starts_with("command");
      EXPECT_EQ(read_as_text(call, type), refused ? prefix + expected : expected)
          << type << " " << c.args;
    }
  }
  // An optional reader also refuses an empty byte payload, unlike the array arguments that read as
  // absent.
  const host::CommandCall bytes{"cpu_benchmark", std::vector<std::uint8_t>{}, "main", {}};
  EXPECT_EQ(read_optional_u64_arg(bytes, "budgetMs").error(),
            "invalid args `budgetMs` for command `cpu_benchmark`: command cpu_benchmark expected "
            "a value for key budgetMs but the IPC call used a bytes payload");
}

// read_state refuses a type that has not been registered and names the field and the command.
// After manage registers one, the same read succeeds.
TEST(CommandArgsTest, AStateThatWasNotRegisteredIsNamedByItsKey) {
  // Declared inside the test, so the fresh FakeApp cannot have it registered before the first
  // read.
  struct ProfileState {};
  testing::FakeApp app(std::nullopt);
  const host::CommandCall call{"advise_tweaks", JsonValue(), "main", {}};
  EXPECT_EQ(read_state<ProfileState>(app, call, "state").error(),
            "state not managed for field `state` on command `advise_tweaks`. You must call "
            "`.manage()` before using this command");
  app.states().manage(std::make_shared<ProfileState>());
  EXPECT_TRUE(read_state<ProfileState>(app, call, "state").ok());
}

}  // namespace
}  // namespace zintrel
