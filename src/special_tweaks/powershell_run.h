// Running one PowerShell script the way the network tweaks do: the system's PowerShell through
// the tool runner, with "-NoProfile", "-NonInteractive", "-Command" and the script, both outputs
// captured. Each tweak reads the exit code and the two outputs by its own rule.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

// The run's exit code and raw outputs, or the runner's error (tool not resolved, not started or
// not waited for).
[[nodiscard]] Result<ToolOutput> run_powershell_script(std::string_view script);

// Output bytes as text: decoded leniently (decode_tool_output) and trimmed of white space at
// both ends.
std::string powershell_text(std::string_view bytes);

}  // namespace zintrel
