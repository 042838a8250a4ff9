// File-system seam: the few file operations the program's own data files need, with Windows
// error codes on every build. Paths are std::filesystem paths; texts in files are raw bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/system_error.h"

namespace zintrel::platform {

enum class Access { read, write, read_write, append };

enum class Disposition {
  open_existing,   // fails with code 2 when missing
  open_or_create,  // keeps existing contents
  create_new,      // fails with code 80 when anything exists at the path
  create_fresh,    // removes whatever entry stands there (a link itself, never its target),
                   // then creates the file new and exclusive
};

struct OpenOptions {
  Access access = Access::read;
  Disposition disposition = Disposition::open_existing;
  // When false, a symbolic link, junction or other reparse point at the final path component
  // is refused with code 1920 instead of being followed.
  bool follow_links = true;
};

// An open file. Move-only; closing (destruction) releases any lock held through it.
class File {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  [[nodiscard]] static SysResult<File> open(const std::filesystem::path& path, OpenOptions options);

  bool is_open() const;

  // Writes every byte or fails; with Access::append each call lands at the current end.
  [[nodiscard]] SysStatus write_all(std::string_view bytes);
  // Reads from the current position to the end.
  [[nodiscard]] SysResult<std::string> read_all();
  // Flushes the file's data to the device.
  [[nodiscard]] SysStatus flush();
  // Takes an exclusive lock on the whole file without waiting. Gives false when any other
  // handle holds it, including another handle of this same process.
  [[nodiscard]] SysResult<bool> try_lock_exclusive();

  void close();

 private:
#ifdef _WIN32
  explicit File(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
#else
  explicit File(int fd) : fd_(fd) {}
  int fd_ = -1;
#endif
};

// Reads a whole file. With follow_links false, a link at the path is refused (code 1920).
[[nodiscard]] SysResult<std::string> read_file(const std::filesystem::path& path,
                                               bool follow_links = true);

// Creates or replaces `path` with `bytes` in place (truncating); for files nobody must see
// half-written, write a temporary file and use replace_file instead.
[[nodiscard]] SysStatus write_file(const std::filesystem::path& path, std::string_view bytes,
                                   bool follow_links = true);

// Moves `from` over `to` in one step, replacing `to`, and returns only once the move is on disk
// (MoveFileEx with write-through; rename plus a flush of the folder on POSIX).
[[nodiscard]] SysStatus replace_file(const std::filesystem::path& from,
                                     const std::filesystem::path& to);

// Creates the folder and any missing parents; an existing folder is success.
// Call it qualified (platform::create_directories): for a path argument, argument-dependent
// lookup also finds std::filesystem::create_directories and the call is ambiguous.
[[nodiscard]] SysStatus create_directories(const std::filesystem::path& path);

// Deletes a file (a link itself, never its target). A missing file is code 2.
[[nodiscard]] SysStatus remove_file(const std::filesystem::path& path);

// Whether anything exists at the path, without following a link at the final component.
[[nodiscard]] SysResult<bool> entry_exists(const std::filesystem::path& path);

// Whether the entry at the path is a symbolic link, junction or other reparse point.
[[nodiscard]] SysResult<bool> is_link(const std::filesystem::path& path);

}  // namespace zintrel::platform
