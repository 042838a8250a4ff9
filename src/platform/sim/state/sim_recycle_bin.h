// The simulated PC's Recycle Bin: a folder of the PC that moved items land in, and a state file
// that records each move and names the paths the bin refuses (as Windows refuses an item in use,
// or one it would have to delete for good).
//
//   <root>/$Recycle.Bin/<n>-<file name>   each moved item, numbered in the order of the moves
//
//   recycle-bin.json
//     {"refuse": ["/abs/path", ...],    // moves of exactly these paths fail, nothing is moved
//      "moves": [{"path": "/abs/path",  // the item's path before the move, oldest first
//                 "stored_as": "<n>-<file name>"}, ...]}
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel::platform::sim {

inline constexpr char kRecycleBinState[] = "recycle-bin";

// Nothing refused, nothing moved.
Json default_recycle_bin_state();

std::filesystem::path recycle_bin_folder(const std::filesystem::path& root);

// The paths moved so far, oldest first, as the move was given them.
[[nodiscard]] Result<std::vector<std::string>> recycled_paths(const std::filesystem::path& root);

// Makes the bin refuse each move of `path` from now on.
[[nodiscard]] Status refuse_recycling(const std::filesystem::path& root,
                                      const std::filesystem::path& path);

}  // namespace zintrel::platform::sim
