/*
 * Sums a folder tree without recursion, keeping a stack of pending paths. It descends only into
 * walkable folders and adds the listed size of every other entry; entry_size applies the same rule
 * to a single listing entry.
 */
#include "cleanup/folder_size.h"

#include <vector>

namespace zintrel {
namespace fs = std::filesystem;

std::uint64_t folder_size(const fs::path& folder) {
  // A pending list rather than recursion: a deep tree must not exhaust the stack.
  std::uint64_t total = 0;
  std::vector<fs::path> pending{folder};
  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    auto entries = platform::list_directory_entries(current);
    // A folder that cannot be listed, the root included, adds nothing, and the walk goes on with
    // the rest of the stack.
    if (!entries.ok()) continue;
    for (const platform::ListedEntry& entry : *entries) {
      if (entry.is_walkable_folder()) {
        pending.push_back(current / entry.name);
      } else {
        total += entry.size;
      }
    }
  }
  return total;
}

std::uint64_t entry_size(const fs::path& folder, const platform::ListedEntry& entry) {
  return entry.is_walkable_folder() ? folder_size(folder / entry.name) : entry.size;
}

}  // namespace zintrel
