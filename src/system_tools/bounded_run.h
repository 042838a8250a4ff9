// Running a system tool with a time limit of the program's own, for readings that must not hold
// their caller when the tool hangs.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

// Runs the tool with an empty input and its error output discarded, reading its standard
// output, and waits at most `limit` for it to end. A tool still running then is ended (and
// waited for) and the run fails with "<name> did not finish within <n> ms"; the other errors
// are spawn_system_tool's, or the system's text of a failed read or wait.
[[nodiscard]] Result<ToolOutput> system_tool_output_within(
    std::string_view name, const std::vector<std::string>& arguments,
    std::chrono::milliseconds limit);

}  // namespace zintrel
