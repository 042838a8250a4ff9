#include "files/file_scans.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>

#include "common/json.h"
#include "common/siphash.h"
#include "common/utf.h"
#include "files/file_walk.h"
#include "platform/files.h"

namespace zintrel::files {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadPiece = 1 << 20;
constexpr char kNotAFolder[] = "the selected path is not a valid folder";

// The folder a root text names, or the refusal.
Result<fs::path> folder_of(std::string_view root) {
  const fs::path folder = path_from_utf8(root);
  auto info = platform::entry_info(folder, /*follow_links=*/true);
  if (root.empty() || !info.ok() || !info->is_directory) return Fail(kNotAFolder);
  return folder;
}

using Members = std::vector<std::size_t>;  // indices into the walk's files, in walk order

// Where the members of one compare read their pieces: a slot per member, made once per scan
// and grown only when a compare holds more members or larger pieces than any before.
class PieceSlots {
 public:
  // Makes room for `count` slots of `bytes` each; earlier contents are not kept.
  void reserve(std::size_t count, std::size_t bytes) {
    stride_ = bytes;
    if (storage_.size() < count * bytes) storage_.resize(count * bytes);
  }
  std::span<char> slot(std::size_t at, std::size_t bytes) {
    return {storage_.data() + at * stride_, bytes};
  }

 private:
  std::vector<char> storage_;
  std::size_t stride_ = 0;
};

// One member being read beside the others of its size, into its own slot.
struct OpenMember {
  std::size_t index;
  platform::File file;
  std::size_t slot;
};

// Splits files of `size` bytes into classes of equal contents by reading them side by side,
// piece by piece; a class stops being read once it holds one member. A member that cannot be
// read, or whose byte count differs from `size`, is dropped. Classes and their members keep the
// given order; single members that read well up to their split are kept as classes of one.
std::vector<Members> split_side_by_side(const std::vector<FoundFile>& files, const Members& members,
                                        std::uint64_t size, PieceSlots& slots) {
  const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadPiece));
  // The last piece asks one byte more, so that a file that grew reads long and is dropped.
  slots.reserve(members.size(), piece + 1);
  std::vector<std::vector<OpenMember>> classes(1);
  for (std::size_t index : members) {
    auto file = platform::File::open(files[index].path, {});
    if (file.ok()) classes[0].push_back({index, std::move(*file), classes[0].size()});
  }
  std::vector<Members> settled;
  for (std::uint64_t left = size; !classes.empty();) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kReadPiece));
    const bool last = want == left;
    std::vector<std::vector<OpenMember>> next;
    for (std::vector<OpenMember>& group : classes) {
      if (group.size() < 2) {
        if (!group.empty()) settled.push_back({group[0].index});
        continue;
      }
      std::vector<std::vector<OpenMember>> split;
      for (OpenMember& member : group) {
        auto got = member.file.read_into(slots.slot(member.slot, last ? want + 1 : want));
        if (!got.ok() || *got != want) continue;
        const char* bytes = slots.slot(member.slot, want).data();
        auto same = std::find_if(split.begin(), split.end(), [&](const auto& part) {
          return std::memcmp(slots.slot(part[0].slot, want).data(), bytes, want) == 0;
        });
        if (same == split.end()) {
          split.emplace_back().push_back(std::move(member));
        } else {
          same->push_back(std::move(member));
        }
      }
      for (auto& part : split) next.push_back(std::move(part));
    }
    if (last) {
      for (const auto& group : next) {
        Members indices;
        for (const OpenMember& member : group) indices.push_back(member.index);
        settled.push_back(std::move(indices));
      }
      break;
    }
    classes = std::move(next);
    left -= want;
  }
  std::sort(settled.begin(), settled.end());  // back to walk order of their first members
  return settled;
}

// Splits members into classes of equal contents, holding at most `open_at_once` files open:
// the first ones side by side, each later one against one member of each class so far.
std::vector<Members> split_by_content(const std::vector<FoundFile>& files, const Members& members,
                                      std::uint64_t size, std::size_t open_at_once,
                                      PieceSlots& slots) {
  const std::size_t first = std::min(members.size(), open_at_once);
  std::vector<Members> classes =
      split_side_by_side(files, Members(members.begin(), members.begin() + first), size, slots);
  for (std::size_t i = first; i < members.size(); ++i) {
    const std::size_t index = members[i];
    bool placed = false;
    for (Members& group : classes) {
      const std::vector<Members> pair = split_side_by_side(files, {group[0], index}, size, slots);
      if (pair.size() == 1 && pair[0].size() == 2) {
        group.push_back(index);
        placed = true;
        break;
      }
    }
    if (!placed) classes.push_back({index});
  }
  return classes;
}

DuplicateGroup group_of(const std::vector<FoundFile>& files, const Members& members,
                        std::uint64_t size) {
  DuplicateGroup group{size, {}};
  for (std::size_t index : members) group.paths.push_back(path_to_utf8_lossy(files[index].path));
  return group;
}

}  // namespace

Json serialize_duplicate_group(const DuplicateGroup& group) {
  Json paths = Json::array();
  for (const std::string& path : group.paths) paths.push_back(path);
  Json out = Json::object();
  out["size"] = group.size;
  out["paths"] = std::move(paths);
  return out;
}

Json serialize_large_file(const LargeFile& file) {
  Json out = Json::object();
  out["path"] = file.path;
  out["size"] = file.size;
  return out;
}

std::optional<std::uint64_t> siphash_of_file(const fs::path& path, std::uint64_t size) {
  auto file = platform::File::open(path, {});
  if (!file.ok()) return std::nullopt;
  SipHasher13 hasher(0, 0);
  char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<char>(size >> (8 * i));
  hasher.update(std::string_view(length, 8));
  // One piece more than the size can hold, so that a file that grew reads long.
  const std::size_t length_of_buffer =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadPiece - 1)) + 1;
  const auto buffer = std::make_unique_for_overwrite<char[]>(length_of_buffer);
  std::uint64_t read = 0;
  for (;;) {
    auto got = file->read_into({buffer.get(), length_of_buffer});
    if (!got.ok()) return std::nullopt;
    read += *got;
    if (read > size) return std::nullopt;
    hasher.update(std::string_view(buffer.get(), *got));
    if (*got < length_of_buffer) break;
  }
  if (read != size) return std::nullopt;
  return hasher.finish64();
}

Result<std::vector<DuplicateGroup>> scan_duplicates(std::string_view root,
                                                    const DuplicateScanOptions& options) {
  auto folder = folder_of(root);
  if (!folder.ok()) return Fail(std::move(folder).error());
  std::vector<FoundFile> files;
  collect_files(*folder, files);

  std::map<std::uint64_t, Members, std::greater<>> by_size;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].size >= 1 && files[i].size <= kLargestDuplicateBytes) {
      by_size[files[i].size].push_back(i);
    }
  }

  const std::size_t open_at_once = std::max<std::size_t>(options.compare_without_hash, 2);
  PieceSlots slots;
  std::vector<DuplicateGroup> groups;
  // Largest sizes first: once enough groups are found, smaller files cannot make the cut.
  for (const auto& [size, members] : by_size) {
    if (groups.size() >= kMostDuplicateGroups) break;
    if (members.size() < 2) continue;
    std::vector<Members> candidates;
    if (members.size() <= options.compare_without_hash) {
      candidates.push_back(members);
    } else {
      std::unordered_map<std::uint64_t, std::size_t> slot_of_hash;
      for (std::size_t index : members) {
        const std::optional<std::uint64_t> hash = options.hash(files[index].path, size);
        if (!hash) continue;
        auto [slot, fresh] = slot_of_hash.try_emplace(*hash, candidates.size());
        if (fresh) candidates.emplace_back();
        candidates[slot->second].push_back(index);
      }
    }
    for (const Members& candidate : candidates) {
      if (candidate.size() < 2) continue;
      for (const Members& equal : split_by_content(files, candidate, size, open_at_once, slots)) {
        if (equal.size() >= 2) groups.push_back(group_of(files, equal, size));
      }
    }
  }
  if (groups.size() > kMostDuplicateGroups) groups.resize(kMostDuplicateGroups);
  return groups;
}

Result<std::vector<LargeFile>> scan_large_files(std::string_view root, std::uint64_t min_bytes) {
  auto folder = folder_of(root);
  if (!folder.ok()) return Fail(std::move(folder).error());
  std::vector<LargeFile> large;
  for_each_file(*folder, [&](const fs::path& parent, const platform::ListedEntry& entry) {
    if (entry.size >= min_bytes)
      large.push_back({path_to_utf8_lossy(parent / entry.name), entry.size});
  });
  std::stable_sort(large.begin(), large.end(),
                   [](const LargeFile& a, const LargeFile& b) { return a.size > b.size; });
  if (large.size() > kMostLargeFiles) large.resize(kMostLargeFiles);
  return large;
}

}  // namespace zintrel::files
