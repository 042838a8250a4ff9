/*
 * Runs schtasks for every caller under one rule: standard output on success, otherwise a single
 * error string chosen in a fixed order.
 */
#include "system_tools/schtasks.h"

#include "system_tools/tool_output.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

Result<std::string> run_schtasks(const std::vector<std::string>& arguments,
                                 bool accept_output_on_failure) {
  auto output = system_tool_output("schtasks", arguments);
  if (!output.ok()) return Fail("could not run schtasks: " + output.error());
  if (output->exit_code == 0 || (accept_output_on_failure && !output->stdout_bytes.empty())) {
    return std::move(output->stdout_bytes);
  }
  // The first non-empty text wins: error output, then normal output, then the exit code, so a tool
  // that printed nothing still yields a message.
  if (std::string error = ascii_trimmed_output(output->stderr_bytes); !error.empty()) {
    return Fail(error);
  }
  if (std::string text = ascii_trimmed_output(output->stdout_bytes); !text.empty()) {
    return Fail(text);
  }
  return Fail("Task Scheduler exited with code " + std::to_string(output->exit_code));
}

std::string administrator_retry_failure(std::string_view here, std::string_view retry) {
  return std::string(here) + "; administrator retry failed: " + std::string(retry);
}

}  // namespace zintrel
