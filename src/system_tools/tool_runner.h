// Running a system tool as system_tool_command prepares it. Errors are the preparation's or,
// for a child that cannot be started or waited for, the system error's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/process.h"

namespace zintrel {

using ToolStream = platform::ChildStream;
using ToolStreams = platform::ChildStreams;
// The caller reads and writes its pipes and waits for it (communicate() does both at once).
using RunningTool = platform::ChildProcess;

struct ToolOutput {
  std::int32_t exit_code = 0;
  std::string stdout_bytes;  // as printed; decode_tool_output makes text of them
  std::string stderr_bytes;
};

// Runs the tool on the program's own standard streams and waits for its exit code.
[[nodiscard]] Result<std::int32_t> system_tool_status(std::string_view name,
                                                      const std::vector<std::string>& arguments);

// Starts the tool with each standard stream inherited, piped or empty, and returns at once.
[[nodiscard]] Result<RunningTool> spawn_system_tool(std::string_view name,
                                                    const std::vector<std::string>& arguments,
                                                    ToolStreams streams);

// Runs the tool with an empty input, reading both outputs at the same time, and waits.
[[nodiscard]] Result<ToolOutput> system_tool_output(std::string_view name,
                                                    const std::vector<std::string>& arguments);

}  // namespace zintrel
