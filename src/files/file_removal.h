// Removing files the user chose: moving them to the Recycle Bin, or shredding them (three
// overwriting passes, then a plain delete). Both keep out of the protected folders and audit
// what they did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cleanup/cleanup_result.h"
#include "common/json_write.h"
#include "common/result.h"
#include "common/system_error.h"
#include "drives/drive_list.h"
#include "host/app_handle.h"
#include "platform/files.h"

namespace zintrel::files {

inline constexpr std::size_t kMostShredPaths = 500;
inline constexpr std::size_t kShredBuffer = 65'536;
inline constexpr std::uint64_t kShredGeneratorSeed = 0x9E3779B97F4A7C15ULL;

struct ShredResult {
  std::uint64_t shredded_count = 0;
  std::uint64_t skipped_count = 0;
  std::uint64_t bytes_overwritten = 0;  // each shredded file's size once
  bool touched_ssd = false;  // a path that passed the tests lies on a drive not known as "HDD"
  friend bool operator==(const ShredResult&, const ShredResult&) = default;
};

// {shredded_count, skipped_count, bytes_overwritten, touched_ssd}.
Json serialize_shred_result(const ShredResult& result);

// Moves each path that is an existing regular file outside the protected folders (by its text
// and by its final path, so no short name, link or junction on the way reaches one) to the
// Recycle Bin, one at a time; everything else counts as skipped. Audits `files-deleted`.
CleanupResult delete_paths(const std::vector<std::string>& paths);

// The disk steps of shredding, the system's by default; tests pass their own.
struct ShredDisk {
  // Opens an existing file for writing without creating, truncating or following a link at
  // its last component, letting others read, write and delete it meanwhile.
  std::function<SysResult<platform::File>(const std::filesystem::path&)> open_for_writing =
      open_existing_for_shredding;
  // Flushes one pass to the device.
  std::function<SysStatus(platform::File&, const std::filesystem::path&)> flush =
      [](platform::File& file, const std::filesystem::path&) { return file.flush(); };
  std::function<SysStatus(const std::filesystem::path&)> remove = platform::remove_file;
  // The media type text of a drive designator ("C:"): "HDD", "SSD" or "Unknown".
  std::function<std::string(std::string_view)> media_type = drive_media_type;

  static SysResult<platform::File> open_existing_for_shredding(const std::filesystem::path& path);
};

// The ShredDisk registered with the host, else the system's.
const ShredDisk& shred_disk_of(host::AppHandle& app);

// The generator bytes of the third pass: each byte the low 8 bits of the xorshift state
// (<< 13, >> 7, << 17) after one step. `state` runs on from call to call.
void fill_generator_bytes(std::uint64_t& state, char* out, std::size_t count);

// Overwrites each chosen file three times (0x00, 0xFF, generator bytes), flushing after each
// pass, and deletes it. Refuses an empty list ("no files were selected") and more than
// kMostShredPaths ("too many files at once: N selected, 500 is the limit") before touching
// anything. Links and junctions themselves, protected paths (by text and by the opened file's
// final path), files with more than one name (by the opened file's link count) and what is not
// a regular file are skipped, before anything is written. Audits `secure-shred`.
Result<ShredResult> shred_paths(const std::vector<std::string>& paths, const ShredDisk& disk);

}  // namespace zintrel::files
