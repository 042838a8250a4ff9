// Every file under a folder, found by walking its listings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/files.h"

namespace zintrel::files {

// A file the walk met, with the size its folder's listing gave.
struct FoundFile {
  std::filesystem::path path;
  std::uint64_t size = 0;
};

// Appends every file under `folder` to `out`, depth first in listing order. Symbolic links and
// junctions (to a file or a folder) are passed over, never followed; any other entry that is
// not a folder counts as a file, other reparse points included. A folder that cannot be listed
// adds nothing. No limit on depth or count.
void collect_files(const std::filesystem::path& folder, std::vector<FoundFile>& out);

// The same walk, calling `visit` with each file's folder and listing entry instead, for a caller
// that keeps only a few of them.
using FileVisitor =
    std::function<void(const std::filesystem::path& folder, const platform::ListedEntry& entry)>;
void for_each_file(const std::filesystem::path& folder, const FileVisitor& visit);

}  // namespace zintrel::files
