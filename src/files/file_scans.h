// The two folder scans: groups of files with the same contents, and the largest files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel::files {

inline constexpr std::uint64_t kLargestDuplicateBytes = 524'288'000;
inline constexpr std::size_t kMostDuplicateGroups = 200;
inline constexpr std::size_t kMostLargeFiles = 200;

struct DuplicateGroup {
  std::uint64_t size = 0;
  std::vector<std::string> paths;  // at least two, in walk order
  friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;
};

struct LargeFile {
  std::string path;
  std::uint64_t size = 0;
  friend bool operator==(const LargeFile&, const LargeFile&) = default;
};

// {size, paths} and {path, size}.
Json serialize_duplicate_group(const DuplicateGroup& group);
Json serialize_large_file(const LargeFile& file);

// The content hash of a file expected to hold `size` bytes: nullopt when it cannot be read or
// its byte count while reading differs (it changed since it was listed).
using ContentHash =
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&, std::uint64_t size)>;

// SipHash-1-3 under the zero key over the size as a 64-bit little-endian integer, then the
// contents, read in pieces.
std::optional<std::uint64_t> siphash_of_file(const std::filesystem::path& path, std::uint64_t size);

struct DuplicateScanOptions {
  ContentHash hash = siphash_of_file;
  // A size group of at most this many files is settled by comparing its members side by side,
  // without hashing; larger ones are split by hash first. Also how many files a compare holds
  // open at once.
  std::size_t compare_without_hash = 8;
};

// Groups of files of 1 to kLargestDuplicateBytes bytes under `root` whose contents are equal
// byte for byte, members in walk order, the kMostDuplicateGroups of the largest size. Fails
// with "the selected path is not a valid folder" unless `root` names an existing folder.
Result<std::vector<DuplicateGroup>> scan_duplicates(std::string_view root,
                                                    const DuplicateScanOptions& options = {});

// Files of at least `min_bytes` under `root`, largest first, equal sizes in walk order, the
// kMostLargeFiles first. Fails as scan_duplicates does.
Result<std::vector<LargeFile>> scan_large_files(std::string_view root, std::uint64_t min_bytes);

}  // namespace zintrel::files
