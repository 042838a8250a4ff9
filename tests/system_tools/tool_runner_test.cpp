#include "system_tools/tool_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/files.h"
#include "registry/registry_access.h"
#include "support/test_support.h"
#include "system_tools/system_tools_fixture.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// cmd's output for the command line after /C, given as separate words.
ToolOutput cmd_output(const std::vector<std::string>& line) {
  std::vector<std::string> arguments = {"/C"};
  arguments.insert(arguments.end(), line.begin(), line.end());
  auto output = system_tool_output("cmd", arguments);
  EXPECT_TRUE(output.ok()) << (output.ok() ? "" : output.error());
  return output.ok() ? std::move(*output) : ToolOutput{-999, "", ""};
}

TEST_F(SystemToolsTest, EveryRunnerRefusesUnknownTools) {
  for (const char* name : {"Powershell", "sc.exe"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(system_tool_status(name, {}).error(), "Unsupported system tool");
    EXPECT_EQ(system_tool_output(name, {}).error(), "Unsupported system tool");
    EXPECT_EQ(spawn_system_tool(name, {}, {}).error(), "Unsupported system tool");
  }
}

TEST_F(SystemToolsTest, StatusIsTheToolsExitCode) {
  for (const int code : {0, 1, 42, 255}) {
    SCOPED_TRACE(code);
    auto status = system_tool_status("cmd", {"/C", "exit", std::to_string(code)});
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(*status, code);
  }
}

TEST_F(SystemToolsTest, OutputCapturesBothStreams) {
  const ToolOutput out = cmd_output({"echo", "hello"});
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.stdout_bytes, "hello\r\n");
  EXPECT_EQ(out.stderr_bytes, "");

  const ToolOutput err = cmd_output({"echo", "oops>&2"});
  EXPECT_EQ(err.exit_code, 0);
  EXPECT_EQ(err.stdout_bytes, "");
  EXPECT_EQ(err.stderr_bytes, "oops\r\n");
}

// Far more than a pipe holds, first on one stream and then on the other: a runner that read the
// streams one after the other would wait for ever on the first while the child waits on the
// second.
TEST_F(SystemToolsTest, LargeOutputOnBothStreamsDoesNotStall) {
  TempDir dir;
  std::string content;
  for (int i = 0; content.size() < (512u << 10); ++i) {
    content += "line " + std::to_string(i) + " of a long tool output\r\n";
  }
  const fs::path file = dir / "big.txt";
  testing::write_text(file, content);
  const ToolOutput out =
      cmd_output({"type", path_to_utf8(file), "&", "type", path_to_utf8(file), ">&2"});
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_TRUE(out.stdout_bytes == content) << out.stdout_bytes.size() << " bytes";
  EXPECT_TRUE(out.stderr_bytes == content) << out.stderr_bytes.size() << " bytes";
}

TEST_F(SystemToolsTest, SpawnedToolsGetTheStreamsAskedFor) {
  using enum ToolStream;
  {
    SCOPED_TRACE("all piped");
    // cmd without /C runs the lines of its input; it cannot end before we write them, so the
    // spawn has returned while the tool runs.
    auto tool = spawn_system_tool("cmd", {}, {piped, piped, piped});
    ASSERT_TRUE(tool.ok()) << tool.error();
    EXPECT_TRUE(tool->standard_input().is_open());
    EXPECT_TRUE(tool->standard_error().is_open());
    ASSERT_TRUE(tool->standard_input().write_all("echo hello from the input & exit 7\r\n").ok());
    tool->standard_input().close();
    auto output = tool->standard_output().read_to_end();
    ASSERT_TRUE(output.ok()) << output.error().text();
    EXPECT_NE(output->find("hello from the input"), std::string::npos) << *output;
    EXPECT_TRUE(tool->standard_error().read_to_end().ok());
    EXPECT_EQ(tool->wait().value_or(-999), 7);
  }
  {
    SCOPED_TRACE("empty input");
    // The null device ends at once, and so does cmd reading its lines from it.
    auto tool = spawn_system_tool("cmd", {}, {empty, piped, inherited});
    ASSERT_TRUE(tool.ok()) << tool.error();
    EXPECT_FALSE(tool->standard_input().is_open());
    EXPECT_FALSE(tool->standard_error().is_open());
    EXPECT_TRUE(tool->standard_output().read_to_end().ok());
    EXPECT_EQ(tool->wait().value_or(-999), 0);
  }
  {
    SCOPED_TRACE("all inherited");
    auto tool = spawn_system_tool("cmd", {"/C", "exit", "4"}, {});
    ASSERT_TRUE(tool.ok()) << tool.error();
    EXPECT_FALSE(tool->standard_input().is_open());
    EXPECT_FALSE(tool->standard_output().is_open());
    EXPECT_FALSE(tool->standard_error().is_open());
    EXPECT_EQ(tool->wait().value_or(-999), 4);
    EXPECT_EQ(tool->wait().value_or(-999), 4);
  }
}

TEST_F(SystemToolsTest, ToolsGetAFixedEnvironmentWhateverTheProgramHas) {
  constexpr char kOddPath[] = "C:\\nowhere;/nowhere;.";
#ifdef _WIN32
  // The same variable under another case: the child must not end up with two.
  ScopedEnv upper_case_path("PATH", std::nullopt);
  ScopedEnv path("Path", kOddPath);
#else
  ScopedEnv path("PATH", kOddPath);
#endif
  ScopedEnv system_root("SystemRoot", "C:\\nowhere");
  ScopedEnv windir("WINDIR", "C:\\nowhere");
  ScopedEnv module_path("PSModulePath", "parent modules");
  ScopedEnv inherited("ZINTREL_TEST_INHERITED", "kept");

  const fs::path system = folder(true);
  const std::string windows = path_to_utf8(folder(false));
  const std::string fixed_path = path_to_utf8(system) + ";" + windows + ";" +
                                 path_to_utf8(system / "wbem") + ";" +
                                 path_to_utf8(system / "WindowsPowerShell" / "v1.0");
  const std::pair<std::string, std::string> variables[] = {
      {"PATH", fixed_path},
      {"SystemRoot", windows},
      {"WINDIR", windows},
      {"PSModulePath", "parent modules"},  // only PowerShell gets its own
      {"ZINTREL_TEST_INHERITED", "kept"},
  };
  for (const auto& [name, expected] : variables) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cmd_output({"echo", "%" + name + "%"}).stdout_bytes, expected + "\r\n");
  }
  EXPECT_EQ(cmd_output({"cd"}).stdout_bytes, path_to_utf8(system) + "\r\n");

#ifdef _WIN32
  const std::string listing = cmd_output({"set"}).stdout_bytes;
  int paths = 0;
  for (std::size_t start = 0; start < listing.size();) {
    std::size_t end = listing.find("\r\n", start);
    if (end == std::string::npos) end = listing.size();
    const std::string_view line(listing.data() + start, end - start);
    if (equals_ignoring_ascii_case(line.substr(0, line.find('=')), "PATH")) ++paths;
    start = end + 2;
  }
  EXPECT_EQ(paths, 1) << listing;
#endif
}

// A NUL would cut the tool's command line short (on Windows everything after it is lost), so
// that the tool would run with other arguments than asked. Each mode refuses before it starts.
TEST_F(SystemToolsTest, EveryRunnerRefusesArgumentsHoldingNul) {
  TempDir dir;
  const fs::path marker = dir / "started.txt";
  // Run whole or cut at the NUL, cmd leaves the marker file behind.
  const std::vector<std::string> arguments = {"/C", "type nul > \"" + path_to_utf8(marker) + "\"",
                                              std::string("&\0exit 5", 8)};
  const std::string refused = platform::windows_error(87).text();
  struct Mode {
    const char* name;
    std::function<std::string()> run;  // the error, or "started"
  };
  const Mode modes[] = {
      {"status",
       [&] {
         auto r = system_tool_status("cmd", arguments);
         return r.ok() ? "started" : r.error();
       }},
      {"output",
       [&] {
         auto r = system_tool_output("cmd", arguments);
         return r.ok() ? "started" : r.error();
       }},
      {"spawn",
       [&] {
         auto r = spawn_system_tool("cmd", arguments, {});
         if (!r.ok()) return r.error();
         (void)r->wait();
         return std::string("started");
       }},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    EXPECT_EQ(mode.run(), refused);
    EXPECT_FALSE(platform::entry_exists(marker).value_or(true));
#ifndef _WIN32
    // The simulated tool records every call it gets.
    EXPECT_FALSE(platform::entry_exists(sim_root() / "state" / "tool-calls.jsonl").value_or(true));
#endif
  }
}

TEST_F(SystemToolsTest, ToolThatCannotStartFailsWithTheSystemsText) {
  remove_simulated_nvidia_smi();
  // nvidia-smi under Program Files, where no driver has put it.
  if (platform::entry_exists(folder(true) / "nvidia-smi.exe").value_or(false)) {
    GTEST_SKIP() << "this machine has nvidia-smi in its system folder";
  }
#ifndef _WIN32
  ASSERT_TRUE(write_registry_value_verified(
                  platform::RegistryHive::local_machine,
                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                  RegistryValue::str(path_to_utf8(sim_root() / "Program Files")))
                  .ok());
#endif
  // The file or, on Windows, its folder is not there.
  const auto not_found =
      ::testing::AnyOf(platform::windows_error(2).text(), platform::windows_error(3).text());
  EXPECT_THAT(system_tool_status("nvidia-smi", {}).error(), not_found);
  EXPECT_THAT(system_tool_output("nvidia-smi", {}).error(), not_found);
  EXPECT_THAT(spawn_system_tool("nvidia-smi", {}, {}).error(), not_found);
}

}  // namespace
}  // namespace zintrel
