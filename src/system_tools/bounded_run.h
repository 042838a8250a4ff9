// Running a system tool with a time limit of the program's own, for readings and commands that
// must not hold their caller (a runtime worker) when the tool hangs.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

// What becomes of the tool's error output: dropped, or read beside its standard output for a
// caller that reports the tool's own error text.
enum class ToolErrorOutput { discarded, kept };

// Runs the tool with an empty input, reading its standard output (and with
// ToolErrorOutput::kept its error output too, into `stderr_bytes`), and waits at most `limit`
// for it to end. A tool still running then is ended (and waited for) and the run fails with
// "<name> did not finish within <n> ms"; the other errors are spawn_system_tool's, or the
// system's text of a failed read or wait.
[[nodiscard]] Result<ToolOutput> system_tool_output_within(
    std::string_view name, const std::vector<std::string>& arguments,
    std::chrono::milliseconds limit, ToolErrorOutput error_output = ToolErrorOutput::discarded);

}  // namespace zintrel
