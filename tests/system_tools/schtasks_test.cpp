// The shared schtasks failure rule, against the simulated PC's schtasks (Linux only), which
// writes its errors to standard error with a line ending, as Windows' does.
#include "system_tools/schtasks.h"

#include <gtest/gtest.h>

#include "system_tools/system_tools_fixture.h"

namespace zintrel {
namespace {

TEST_F(SystemToolsTest, SchtasksFailsWithItsErrorOutputTrimmed) {
  const struct {
    std::vector<std::string> arguments;
    bool accept_output_on_failure;
    const char* error;
  } cases[] = {
      {{"/query", "/tn", "No such task"},
       false,
       "ERROR: The system cannot find the file specified."},
      {{"/query", "/tn", "No such task"},
       true,  // no output to accept
       "ERROR: The system cannot find the file specified."},
      {{"/bogus"}, false, "schtasks: unsupported command line"},
  };
  for (const auto& c : cases) {
    const Result<std::string> run = run_schtasks(c.arguments, c.accept_output_on_failure);
    ASSERT_FALSE(run.ok()) << c.arguments.front();
    EXPECT_EQ(run.error(), c.error);
  }
}

}  // namespace
}  // namespace zintrel
