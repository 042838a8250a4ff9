// The simulated PC's system tools: under each tool's Windows name, at the path the tool runner
// resolves, a symbolic link to the one program that plays them all (zintrel_sim_tool, built
// beside every executable of ours). The program records each call it is started with in the
// PC's tool-call log, where tests see how the program ran each tool.
#pragma once

#include <filesystem>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel::platform::sim {

inline constexpr char kSimToolProgram[] = "zintrel_sim_tool";

// Puts a link to the program beside the running executable wherever one is missing or leads
// nowhere (a build folder that has gone); links that work are left as they are. Creates the
// folders on the way. nvidia-smi goes where the sensors state puts it (sim_sensors.h), and a link
// of ours in its other place goes.
[[nodiscard]] Status install_sim_tools(const std::filesystem::path& root);

// The tool-call log, in <root>/state: one line per call, oldest first, each the JSON object
//   {"tool": <name>, "arguments": [...],
//    "environment": {"PATH", "SystemRoot", "WINDIR", "PSModulePath": <text or null>},
//    "working_folder": <text or null>}
// written in one append, so that calls running at the same time do not interleave.
inline constexpr char kToolCallsLog[] = "tool-calls.jsonl";

// <root>/state/tool-calls.jsonl.
std::filesystem::path tool_calls_log(const std::filesystem::path& root);

// The calls recorded on the PC at `root`, oldest first; none while no tool has run there. Empty
// lines are skipped, and so is a last line without its line feed (a call still being written).
// Errors: the file's read error, or "the simulated PC's tool-call log is
// damaged: <path>" for a line that is not a JSON object.
[[nodiscard]] Result<std::vector<Json>> read_tool_calls(const std::filesystem::path& root);

}  // namespace zintrel::platform::sim
