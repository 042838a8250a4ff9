// The portable part of the file seam: replacing a file's contents through a temporary file.
#include <atomic>
#include <string>

#include "platform/error_messages.h"
#include "platform/files.h"
#include "platform/process.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kCannotAccess = 1920;

// Counts the replacements of this process, so that no two of them share a temporary file.
std::atomic<std::uint64_t> replace_counter{0};

fs::path temporary_beside(const fs::path& path) {
  fs::path temporary = path;
  temporary += "." + std::to_string(current_process_id()) + "." +
               std::to_string(replace_counter.fetch_add(1)) + ".tmp";
  return temporary;
}

SysStatus write_and_flush(File& file, std::string_view bytes, const ContentWriter& write) {
  if (auto written = write ? write(file, bytes) : file.write_all(bytes); !written.ok()) {
    return written;
  }
  return file.flush();
}

// Only a regular file, or nothing, may stand at the target: the rename would put a file in the
// place of a device node, pipe, socket or link (run as an administrator, of anything), and a
// folder cannot take a file's place.
SysStatus check_target(const fs::path& path) {
  auto existing = entry_info(path, /*follow_links=*/false);
  if (!existing.ok()) {
    if (existing.error().is_not_found()) return {};
    return Fail(std::move(existing).error());
  }
  if (existing->is_link) return Fail(windows_error(kCannotAccess));
  if (existing->is_directory || existing->is_special) return Fail(windows_error(kAccessDenied));
  return {};
}

}  // namespace

SysStatus replace_file_contents(const fs::path& path, std::string_view bytes,
                                const ContentWriter& write, bool owner_only) {
  if (auto target = check_target(path); !target.ok()) return target;
  const fs::path temporary = temporary_beside(path);
  auto file = File::open(temporary, {.access = Access::write,
                                     .disposition = Disposition::create_fresh,
                                     .follow_links = false,
                                     .owner_only = owner_only});
  if (!file.ok()) return Fail(std::move(file).error());
  SysStatus done = write_and_flush(*file, bytes, write);
  file->close();
  if (done.ok()) done = replace_file(temporary, path);
  if (!done.ok()) (void)remove_file(temporary);
  return done;
}

}  // namespace zintrel::platform
