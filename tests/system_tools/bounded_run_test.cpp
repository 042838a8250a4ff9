// The time-bounded tool run: a tool that ends in time gives its output; one that hangs is ended
// and reported, and does not hold the caller.
#include "system_tools/bounded_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include "platform/sim/state/sim_pc.h"
#endif
#include "system_tools/powershell.h"
#include "system_tools/system_tools_fixture.h"

namespace zintrel {
namespace {

using BoundedRunTest = SystemToolsTest;

#ifndef _WIN32  // the simulated PC's powercfg, and a PowerShell of the test's own
TEST_F(BoundedRunTest, AToolThatEndsInTimeGivesItsOutputAndOneThatHangsIsEnded) {
  ASSERT_TRUE(platform::sim::sim_root().ok());
  auto done = system_tool_output_within("powercfg", {"/getactivescheme"}, std::chrono::seconds(20));
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(done->exit_code, 0);
  EXPECT_TRUE(done->stdout_bytes.starts_with("Power Scheme GUID: ")) << done->stdout_bytes;

  // A PowerShell that prints a little and then never ends.
  const std::filesystem::path powershell =
      sim_root() / "Windows" / "System32" / "WindowsPowerShell" / "v1.0" / "powershell.exe";
  std::filesystem::remove(powershell);
  testing::write_text(powershell, "#!/bin/sh\nprintf partial\nexec /bin/sleep 600\n");
  std::filesystem::permissions(powershell, std::filesystem::perms::owner_all);
  auto hung = system_tool_output_within("powershell", powershell_arguments("Start-Sleep 600"),
                                        std::chrono::milliseconds(300));
  ASSERT_FALSE(hung.ok());
  EXPECT_EQ(hung.error(), "powershell did not finish within 300 ms");
}
#endif

TEST_F(BoundedRunTest, TheErrorOutputIsReadOnlyWhenKept) {
  // No blank before a "&", which cmd would echo.
  const std::vector<std::string> line = {"/C", "echo", "out&", "echo", "oops>&2&", "exit", "3"};
  const struct {
    ToolErrorOutput error_output;
    const char* stderr_bytes;
  } cases[] = {
      {ToolErrorOutput::kept, "oops\r\n"},
      {ToolErrorOutput::discarded, ""},
  };
  for (const auto& c : cases) {
    auto run = system_tool_output_within("cmd", line, std::chrono::seconds(20), c.error_output);
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->exit_code, 3);
    EXPECT_EQ(run->stdout_bytes, "out\r\n");
    EXPECT_EQ(run->stderr_bytes, c.stderr_bytes);
  }
}

}  // namespace
}  // namespace zintrel
