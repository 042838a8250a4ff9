// The simulated PC's system tools: under each tool's Windows name, at the path the tool runner
// resolves, a symbolic link to the one program that plays them all (zintrel_sim_tool, built
// beside every executable of ours).
#pragma once

#include <filesystem>

#include "common/result.h"

namespace zintrel::platform::sim {

inline constexpr char kSimToolProgram[] = "zintrel_sim_tool";

// Puts a link to the program beside the running executable wherever one is missing or leads
// nowhere (a build folder that has gone); links that work are left as they are. Creates the
// folders on the way.
[[nodiscard]] Status install_sim_tools(const std::filesystem::path& root);

}  // namespace zintrel::platform::sim
