#include "files/file_removal.h"

#include <algorithm>
#include <memory>

#include "audit/audit_log.h"
#include "common/json.h"
#include "common/utf.h"
#include "files/protected_path.h"

namespace zintrel::files {
namespace {

namespace fs = std::filesystem;

// Whether the entry the path reaches lies outside the protected folders; a path whose final
// form cannot be read is treated as protected.
bool final_path_is_free(const SysResult<fs::path>& final) {
  return final.ok() && !is_protected_path(*final);
}

// Whether the open file has a name besides the one it was opened by (or cannot tell): overwriting
// it would change what those other names hold, a file in a protected folder among them.
bool has_other_names(platform::File& file) {
  auto info = file.info();
  return !info.ok() || info->link_count > 1;
}

// The drive designator a path text begins with ("C:", the letter upper-cased), or "".
std::string drive_designator_of(std::string_view text) {
  if (text.size() < 2 || text[1] != ':') return {};
  const char letter = text[0];
  if (letter >= 'a' && letter <= 'z') return {static_cast<char>(letter - 32), ':'};
  if (letter >= 'A' && letter <= 'Z') return {letter, ':'};
  return {};
}

// Three passes over an open file of `size` bytes; false on any failed step.
bool overwrite(platform::File& file, const fs::path& path, std::uint64_t size,
               const ShredDisk& disk) {
  std::unique_ptr<char[]> buffer(new char[kShredBuffer]);
  std::uint64_t state = kShredGeneratorSeed;
  for (int pass = 0; pass < 3; ++pass) {
    if (pass < 2) std::fill_n(buffer.get(), kShredBuffer, pass == 0 ? '\x00' : '\xFF');
    if (!file.seek(0).ok()) return false;
    for (std::uint64_t left = size; left != 0;) {
      const std::size_t chunk =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, kShredBuffer));
      if (pass == 2) fill_generator_bytes(state, buffer.get(), chunk);
      if (!file.write_all(std::string_view(buffer.get(), chunk)).ok()) return false;
      left -= chunk;
    }
    if (!disk.flush(file, path).ok()) return false;
  }
  return true;
}

}  // namespace

Json serialize_shred_result(const ShredResult& result) {
  Json out = Json::object();
  out["shredded_count"] = result.shredded_count;
  out["skipped_count"] = result.skipped_count;
  out["bytes_overwritten"] = result.bytes_overwritten;
  out["touched_ssd"] = result.touched_ssd;
  return out;
}

CleanupResult delete_paths(const std::vector<std::string>& paths) {
  CleanupResult result;
  for (const std::string& text : paths) {
    const fs::path path = path_from_utf8(text);
    auto info = platform::entry_info(path, /*follow_links=*/true);
    if (is_protected_path(text) || !info.ok() || info->is_directory || info->is_special ||
        !final_path_is_free(platform::final_path(path))) {
      ++result.skipped_count;
      continue;
    }
    std::error_code error;
    const fs::path absolute = path.is_absolute() ? path : fs::absolute(path, error);
    recycle_and_count(error ? path : absolute, info->size, result);
  }
  append_audit_entry("files-deleted", std::to_string(paths.size()) + " files",
                     result.skipped_count == 0,
                     std::to_string(result.deleted_count) + " deleted, " +
                         std::to_string(result.skipped_count) + " skipped");
  return result;
}

SysResult<platform::File> ShredDisk::open_existing_for_shredding(const fs::path& path) {
  platform::OpenOptions options;
  options.access = platform::Access::write;
  options.disposition = platform::Disposition::open_existing;
  options.follow_links = false;
  return platform::File::open(path, options);
}

const ShredDisk& shred_disk_of(host::AppHandle& app) {
  static const ShredDisk kSystem;
  const std::shared_ptr<ShredDisk> registered = app.states().get<ShredDisk>();
  // The registered instance lives as long as the application handle.
  return registered ? *registered : kSystem;
}

void fill_generator_bytes(std::uint64_t& state, char* out, std::size_t count) {
  std::uint64_t s = state;
  for (std::size_t i = 0; i < count; ++i) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    out[i] = static_cast<char>(s & 0xff);
  }
  state = s;
}

Result<ShredResult> shred_paths(const std::vector<std::string>& paths, const ShredDisk& disk) {
  if (paths.empty()) return Fail("no files were selected");
  if (paths.size() > kMostShredPaths) {
    return Fail("too many files at once: " + std::to_string(paths.size()) + " selected, " +
                std::to_string(kMostShredPaths) + " is the limit");
  }
  ShredResult result;
  for (const std::string& text : paths) {
    const fs::path path = path_from_utf8(text);
    // The entry itself: a link or junction is refused, never followed to what it names.
    auto info = platform::entry_info(path, /*follow_links=*/false);
    if (is_protected_path(text) || !info.ok() || info->is_link || info->is_directory ||
        info->is_special) {
      ++result.skipped_count;
      continue;
    }
    const std::string designator = drive_designator_of(text);
    if (designator.empty() || disk.media_type(designator) != "HDD") result.touched_ssd = true;

    // What the opened file is decides, not what its name says: its final path keeps every way
    // into a protected folder out, and a file with other names is left alone.
    auto file = disk.open_for_writing(path);
    if (!file.ok() || !final_path_is_free(file->final_path()) || has_other_names(*file)) {
      ++result.skipped_count;
      continue;
    }
    const std::uint64_t size = info->size;
    const bool overwritten = size == 0 || overwrite(*file, path, size, disk);
    file->close();
    if (overwritten && disk.remove(path).ok()) {
      ++result.shredded_count;
      result.bytes_overwritten += size;
    } else {
      ++result.skipped_count;
    }
  }
  append_audit_entry("secure-shred", std::to_string(result.shredded_count) + " files", true);
  return result;
}

}  // namespace zintrel::files
