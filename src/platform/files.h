// File-system seam: the few file operations the program's own data files need, with Windows
// error codes on every build. Paths are std::filesystem paths; texts in files are raw bytes.
// A path holding a NUL names nothing: every call that takes one refuses it with code 87 before
// touching anything (the system would read the path only up to the NUL, reaching another entry).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // When true, others may still read the file but can neither write nor delete it while it is
  // open, and a file that someone holds open for writing is refused (Windows' sharing mode;
  // POSIX has no such mode and ignores it).
  bool deny_writers = false;
  // When true, a file this open creates can be read and written by its owner only (mode 0600 on
  // POSIX). Windows ignores it: the files live in the user's own profile, whose inherited rights
  // already keep other users out.
  bool owner_only = false;
};

// What an entry is. Read from a path without following a link at the final component, or from
// an open file.
struct EntryInfo {
  bool is_directory = false;
  bool is_link = false;  // a symbolic link, junction or other reparse point
  std::uint64_t size = 0;
  bool is_special = false;  // a device, pipe, socket or other entry that is no file or folder
  // The names the file has (its hard links), for a caller that must not change what another
  // name holds. Read from an open file, and from a path on POSIX; 0 where the read does not give
  // it (entry_info by path on Windows without following links).
  std::uint32_t link_count = 0;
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
  // One write call: how many bytes of `bytes` the system took, possibly fewer, and 0 when it
  // took none (for a caller with its own rule for a device that stops taking data).
  [[nodiscard]] SysResult<std::size_t> write_some(std::string_view bytes);
  // Reads from the current position to the end.
  [[nodiscard]] SysResult<std::string> read_all();
  // Reads from the current position until `limit` bytes or the end, whichever comes first.
  [[nodiscard]] SysResult<std::string> read_at_most(std::size_t limit);
  // Reads from the current position into `buffer`, straight into it without a copy: how many
  // bytes it holds now, which is the buffer's size unless the end came first (0 at the end).
  [[nodiscard]] SysResult<std::size_t> read_into(std::span<char> buffer);
  // Moves the position to `offset` bytes from the start of the file.
  [[nodiscard]] SysStatus seek(std::uint64_t offset);
  // What the open file is (for a file opened with follow_links false, the link itself).
  [[nodiscard]] SysResult<EntryInfo> info();
  // Flushes the file's data to the device.
  [[nodiscard]] SysStatus flush();
  // The absolute path of the open file with every link and junction on the way resolved, in the
  // form final_path() gives.
  [[nodiscard]] SysResult<std::filesystem::path> final_path();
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

// Takes the exclusive lock of `file` as try_lock_exclusive does, trying again every `retry`
// while another handle holds it, until `patience` has passed since the first try found it held.
// Gives true once taken, false when the patience ran out, or the error of a try that failed. The
// clock is read only once the lock was found held, so a free lock costs a single try.
[[nodiscard]] SysResult<bool> lock_exclusive_within(File& file,
                                                    std::chrono::steady_clock::duration patience,
                                                    std::chrono::steady_clock::duration retry);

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

// Moves `from` to `to` only when nothing stands at `to` (code 80 or 183 then, and nothing is
// moved), so an existing file is never replaced; returns once the move is on disk.
[[nodiscard]] SysStatus move_file_new(const std::filesystem::path& from,
                                      const std::filesystem::path& to);

// Copies the file `from` to a file created new at `to`: anything already standing at `to`, a link
// included, fails with code 80 and is left as it is, so the copy never writes through a link.
// The copy is flushed to the device before this returns; a failed copy removes its partial file.
[[nodiscard]] SysStatus copy_file_new(const std::filesystem::path& from,
                                      const std::filesystem::path& to);

// Creates the folder and any missing parents; an existing folder is success.
// Call it qualified (platform::create_directories): for a path argument, argument-dependent
// lookup also finds std::filesystem::create_directories and the call is ambiguous.
[[nodiscard]] SysStatus create_directories(const std::filesystem::path& path);

// Creates one folder new, where only the current user may enter it (mode 0700 on POSIX; on
// Windows the access the user's own parent folder passes down, as for the temporary folder).
// Anything already standing at the path fails with code 183, so nobody else's folder is taken.
[[nodiscard]] SysStatus create_private_directory(const std::filesystem::path& path);

// Deletes a file (a link itself, never its target). A missing file is code 2.
[[nodiscard]] SysStatus remove_file(const std::filesystem::path& path);

// Whether anything exists at the path, without following a link at the final component.
[[nodiscard]] SysResult<bool> entry_exists(const std::filesystem::path& path);

// Whether the entry at the path is a symbolic link, junction or other reparse point.
[[nodiscard]] SysResult<bool> is_link(const std::filesystem::path& path);

// The entry at the path; with follow_links false, a link at the final component is described
// itself instead of its target.
[[nodiscard]] SysResult<EntryInfo> entry_info(const std::filesystem::path& path,
                                              bool follow_links = false);

// The absolute path with every link and junction on the way resolved. Two results compare
// alike only with each other (on Windows both carry the `\\?\` form).
[[nodiscard]] SysResult<std::filesystem::path> final_path(const std::filesystem::path& path);

// What a Windows path text names (a file the user picked, or a process's executable): the final
// path of the opened entry as the system reports it, in its `\\?\` form, with links followed and
// the letter case as stored, and whether it is a folder. Fails as opening the entry fails (code
// 2 or 3 when nothing is there). On the simulated PC the drive letters are folders of its root:
// C: is the root itself, any other letter `drives/<letter>` under it; each name matches ignoring
// case; a path that leaves the root (a link pointing out of it, a network path) names nothing.
struct WindowsPathTarget {
  std::string final_path;  // UTF-8
  bool is_directory = false;
  std::filesystem::path local_path;  // where this process opens it (the simulated PC's folder)
};
[[nodiscard]] SysResult<WindowsPathTarget> resolve_windows_path(std::string_view path);

// The reverse, for a file a native dialog gave: the Windows path text of a local path (on the
// simulated PC, of a path under its root), or nullopt when it has none.
std::optional<std::string> windows_path_of(const std::filesystem::path& path);

// The names of a folder's entries ("." and ".." left out), in the order the system gives them.
[[nodiscard]] SysResult<std::vector<std::filesystem::path>> list_directory(
    const std::filesystem::path& folder);

// How a listing describes an entry's link-ness. Windows marks links, junctions and a few other
// things (cloud placeholders, deduplicated files, ...) as reparse points; only the first two
// stand for another name and must never be followed by a walk.
enum class ReparseKind {
  none,
  name_surrogate,  // a symbolic link or a junction (on POSIX: a symbolic link)
  other,           // any other reparse point; the entry is still the file or folder it says
};

// One entry as its folder's listing describes it, the entry itself and never a link's target.
struct ListedEntry {
  std::filesystem::path name;  // the file name alone
  std::uint64_t size = 0;      // the size the listing reports (for a link, the link's own)
  bool is_directory = false;   // a junction or a link to a folder may say true here
  ReparseKind reparse = ReparseKind::none;
  bool is_special = false;  // a device, pipe or socket (POSIX only)

  // A folder a walk may descend into: a folder that does not stand for another name.
  bool is_walkable_folder() const { return is_directory && reparse != ReparseKind::name_surrogate; }
};

// The entries of a folder ("." and ".." left out) with their listed sizes and kinds, in the
// order the system gives them; links are described, never followed. An entry whose description
// cannot be read (it went away while listing) is left out. Fails when the folder cannot be
// listed.
[[nodiscard]] SysResult<std::vector<ListedEntry>> list_directory_entries(
    const std::filesystem::path& folder);

// The entry at `path` as its folder's listing describes it (the final component not followed).
[[nodiscard]] SysResult<ListedEntry> listed_entry(const std::filesystem::path& path);

// Moves the file or folder at `path` (an absolute path), with everything in it, to the Recycle
// Bin, one path per call. A move that the system would turn into a permanent delete (the drive
// has no Recycle Bin, the item is too large for it) is refused and nothing is deleted. Asks
// the user nothing and shows no progress; the system's error on failure. On the simulated PC the
// bin is a folder of the PC that records every move.
[[nodiscard]] SysStatus move_to_recycle_bin(const std::filesystem::path& path);

// The path in a form the system takes literally: on Windows an absolute path becomes its
// `\\?\` form, so that a file name such as `CON.json` or `NUL.json` names a file instead of a
// device; POSIX paths and relative paths come back unchanged.
std::filesystem::path verbatim_path(const std::filesystem::path& path);

// Writes the bytes into a fresh temporary file beside `path` (never through a link), flushes it
// and moves it over `path`, so that `path` holds either its earlier content or all of the new.
// `write` puts the bytes into the open temporary file; tests pass one that fails half-way. On
// failure the temporary file is removed. Only a regular file is replaced: when a link stands at
// `path` it is refused with code 1920 (neither followed nor replaced), a folder, device, pipe or
// socket with code 5, and nothing is written then. With `owner_only` the temporary file, and so
// the replaced file, is created as OpenOptions::owner_only says.
using ContentWriter = std::function<SysStatus(File& file, std::string_view bytes)>;
[[nodiscard]] SysStatus replace_file_contents(const std::filesystem::path& path,
                                              std::string_view bytes,
                                              const ContentWriter& write = {},
                                              bool owner_only = false);

}  // namespace zintrel::platform
