// The simulated PC's side of the tool runner (Linux only): what the tool program records of each
// call, what it refuses, and the links that make it every tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json_write.h"
#include "common/utf.h"
#include "platform/files.h"
#include "platform/sim/state/sim_tools.h"
#include "support/test_support.h"
#include "system_tools/powershell.h"
#include "system_tools/system_tools_fixture.h"
#include "system_tools/tool_runner.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::ScopedEnv;

// A log that cannot be read fails the test here and yields no calls, so callers compare against an
// empty list instead of stopping.
std::vector<Json> recorded_calls(const fs::path& root) {
  auto calls = platform::sim::read_tool_calls(root);
  EXPECT_TRUE(calls.ok()) << calls.error();
  return calls.ok() ? *calls : std::vector<Json>();
}

TEST_F(SystemToolsTest, SimToolRecordsHowEachToolWasStarted) {
  // The caller's PATH, SystemRoot and WINDIR point nowhere and PSModulePath is unset, so the
  // recorded values can only come from the runner.
  ScopedEnv path("PATH", "/nowhere;C:\\nowhere");
  ScopedEnv system_root("SystemRoot", "/nowhere");
  ScopedEnv windir("WINDIR", "/nowhere");
  ScopedEnv no_module_path("PSModulePath", std::nullopt);
  ASSERT_EQ(system_tool_output("cmd", {"/C", "exit", "0"}).value().exit_code, 0);
  // ok() here means the tool ran; its exit code is not checked, and the refusal test shows this
  // PowerShell line exits 1.
  ASSERT_TRUE(system_tool_output("powershell", powershell_arguments("Get-Date")).ok());
  ASSERT_TRUE(system_tool_output("sc", {}).ok());

  const fs::path system = folder(true);
  const std::string windows = path_to_utf8(folder(false));
  const std::string powershell_folder = path_to_utf8(system / "WindowsPowerShell" / "v1.0");
  // The expected call: PATH of the system, Windows, wbem and PowerShell folders in that order,
  // both Windows variables set to the Windows folder, the system folder to work in, and a module
  // path only where given.
  auto record = [&](const char* tool, std::vector<std::string> arguments, Json module_path) {
    Json environment = Json::object();
    environment["PATH"] = path_to_utf8(system) + ";" + windows + ";" +
                          path_to_utf8(system / "wbem") + ";" + powershell_folder;
    environment["SystemRoot"] = windows;
    environment["WINDIR"] = windows;
    environment["PSModulePath"] = std::move(module_path);
    Json call = Json::object();
    call["tool"] = tool;
    call["arguments"] = std::move(arguments);
    call["environment"] = std::move(environment);
    call["working_folder"] = path_to_utf8(system);
    return call;
  };
  const std::vector<Json> expected = {
      record("cmd", {"/D", "/C", "exit", "0"}, nullptr),
      record("powershell", {"-NoProfile", "-NonInteractive", "-Command", "Get-Date"},
             powershell_folder + "/Modules"),
      record("sc", {}, nullptr),
  };
  // The comparison is exact, so the number, order and every field of the recorded calls count.
  EXPECT_EQ(recorded_calls(sim_root()), expected);
}

// Tests read the log without its lock while tools append to it: the tail of a call still being
// written is not a damaged log, but a whole line that is not a call is.
TEST_F(SystemToolsTest, ToolCallLogLeavesOutACallStillBeingWritten) {
  const fs::path log = platform::sim::tool_calls_log(sim_root());
  ASSERT_TRUE(platform::create_directories(log.parent_path()).ok());
  struct Case {
    const char* text;
    // How many calls the read must return for that text.
    std::size_t calls;  // when the log reads
  };
  // A complete line then a cut-off one gives 1, a cut-off line alone gives 0, and an empty line
  // between two calls is skipped, giving 2.
  const Case cases[] = {
      {"{\"tool\":\"sc\"}\n{\"tool\":\"cm", 1},
      {"{\"tool\":\"s", 0},
      {"{\"tool\":\"sc\"}\n\n{\"tool\":\"cmd\"}\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::write_text(log, c.text);
    EXPECT_EQ(recorded_calls(sim_root()).size(), c.calls);
  }
  // A bad line that is followed by further lines cannot be a call still being written, so the
  // whole read fails and names the log.
  testing::write_text(log, "{\"tool\":\"sc\"}\n{\"tool\":\n{\"tool\":\"cmd\"}\n");
  auto damaged = platform::sim::read_tool_calls(sim_root());
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error(), "the simulated PC's tool-call log is damaged: " + path_to_utf8(log));
}

TEST_F(SystemToolsTest, SimToolRefusesCommandLinesItDoesNotKnow) {
  const std::pair<const char*, std::vector<std::string>> calls[] = {
      {"cmd", {"/C", "dir"}},
      {"cmd", {"/K"}},
      {"sc", {"query"}},
      {"powershell", powershell_arguments("Get-Date")},
  };
  // Each refusal still counts as a finished run: exit code 1, nothing on standard output, and
  // "<tool>: unsupported command line" with a line ending on standard error.
  for (const auto& [tool, arguments] : calls) {
    SCOPED_TRACE(tool);
    auto output = system_tool_output(tool, arguments);
    ASSERT_TRUE(output.ok()) << output.error();
    EXPECT_EQ(output->exit_code, 1);
    EXPECT_EQ(output->stdout_bytes, "");
    EXPECT_EQ(output->stderr_bytes, std::string(tool) + ": unsupported command line\n");
  }
}

TEST_F(SystemToolsTest, MissingOrDanglingToolLinksAreRepaired) {
  const fs::path cmd = folder(true) / "cmd.exe";
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling" : "missing");
    ASSERT_TRUE(platform::remove_file(cmd).ok());
    // The link's target under "gone" does not exist, so the link dangles.
    if (dangling) fs::create_symlink(sim_root() / "gone" / "zintrel_sim_tool", cmd);
    auto status = system_tool_status("cmd", {"/C", "exit", "5"});
    ASSERT_TRUE(status.ok()) << status.error();
    // After the link is put back, the tool's exit code 5 reaches the caller.
    EXPECT_EQ(*status, 5);
  }
}

}  // namespace
}  // namespace zintrel
