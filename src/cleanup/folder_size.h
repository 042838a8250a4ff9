// How much a folder holds, measured the way every cleanup counts: files with the size their
// folder's listing reports, folders with the sum of what they hold, and symbolic links and
// junctions with the size listed for the link itself, never followed.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/files.h"

namespace zintrel {

// The summed size of everything under `folder`, recursively. Never fails: entries that cannot be
// read are passed over, and a folder that cannot be listed (`folder` itself included) counts 0.
std::uint64_t folder_size(const std::filesystem::path& folder);

// The size of one entry of `folder`'s listing: its folder_size for a folder that is not a link or
// junction, otherwise its listed size.
std::uint64_t entry_size(const std::filesystem::path& folder, const platform::ListedEntry& entry);

}  // namespace zintrel
