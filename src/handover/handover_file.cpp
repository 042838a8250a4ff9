/*
 * Serializes use of hand-over files within this process with one mutex per file name, and writes,
 * reads and deletes those files through the platform file layer. Every platform error is returned
 * as its text.
 */
#include "handover/handover_file.h"

#include <map>
#include <string>

#include "platform/files.h"

namespace zintrel {

HandoverLock lock_handover_file(std::string_view file_name) {
  // One mutex per file name for the life of the process; the names are a handful of constants.
  static std::mutex registry_mutex;
  static std::map<std::string, std::mutex, std::less<>> file_mutexes;
  std::mutex* file_mutex = nullptr;
  {
    std::lock_guard registry(registry_mutex);
    // operator[] creates the mutex on first use, and std::map never moves its nodes, so the
    // pointer stays valid after the registry lock is released.
    file_mutex = &file_mutexes[std::string(file_name)];
  }
  // The file's mutex is taken outside the registry lock, so a caller waiting here never blocks
  // claims on other names.
  return HandoverLock(std::unique_lock(*file_mutex));
}

Status write_handover_file(const std::filesystem::path& path, std::string_view text) {
  auto file = platform::File::open(
      path, {platform::Access::write, platform::Disposition::create_fresh, /*follow_links=*/false});
  if (!file.ok()) return Fail(file.error().text());
  if (auto written = file->write_all(text); !written.ok()) return Fail(written.error().text());
  return Ok();
}

Result<std::string> read_handover_file(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text.ok()) return Fail(text.error().text());
  return std::move(*text);
}

void remove_handover_file(const std::filesystem::path& path) { (void)platform::remove_file(path); }

}  // namespace zintrel
