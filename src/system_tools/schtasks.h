// Running schtasks, Task Scheduler's command-line tool, with the one failure rule its callers
// share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zintrel {

// Runs schtasks with `arguments` and gives its raw standard output. With
// `accept_output_on_failure`, a non-zero exit with some output still succeeds. Errors: "could
// not run schtasks: <cause>", else its trimmed error output, its trimmed normal output or
// "Task Scheduler exited with code <n>".
[[nodiscard]] Result<std::string> run_schtasks(const std::vector<std::string>& arguments,
                                               bool accept_output_on_failure = false);

// The error of a change that failed here and then through the elevated instance too:
// "<error here>; administrator retry failed: <the launcher's error>".
std::string administrator_retry_failure(std::string_view here, std::string_view retry);

}  // namespace zintrel
