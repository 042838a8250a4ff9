// Hand-over files: how an elevated instance leaves its result, and its progress while it runs,
// in the per-user data folder for the window application that launched it. The folder is the
// user's to write, so the elevated side never writes through a link planted there, and the
// window side lets only one of its commands use a given file at a time.
#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

#include "common/result.h"

namespace zintrel {

// Holds this process's claim on one hand-over file. Claims are per file name, process-wide:
// two commands that hand their results over through the same file take turns, the second
// waiting until the first has read and deleted it.
class HandoverLock {
 public:
  explicit HandoverLock(std::unique_lock<std::mutex> lock) : lock_(std::move(lock)) {}

 private:
  std::unique_lock<std::mutex> lock_;
};

// Waits for the claim on `file_name` ("last_diskopt_result.json") and gives it.
[[nodiscard]] HandoverLock lock_handover_file(std::string_view file_name);

// Writes `text` as the whole file. Whatever stands at the path is removed first (a link itself,
// never its target) and the file is created new and exclusive, so a link planted there is never
// written through. Gives the system's text on failure.
[[nodiscard]] Status write_handover_file(const std::filesystem::path& path, std::string_view text);

// Reads the whole file; the system's text on failure.
[[nodiscard]] Result<std::string> read_handover_file(const std::filesystem::path& path);

// Deletes the file if there is one (a link itself, never its target); failures are ignored.
void remove_handover_file(const std::filesystem::path& path);

}  // namespace zintrel
