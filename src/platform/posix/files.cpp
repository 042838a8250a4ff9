/*
 * Implements the file seam on POSIX descriptors. Every entry point first refuses paths holding a
 * NUL, then works through open_fd, read_fd, write_fd or lstat. These helpers add close-on-exec,
 * refuse folders where a file is expected, optionally refuse links, and retry calls cut short by
 * EINTR or by partial transfers. Failures are turned into Windows codes, and ENOENT is split into
 * file-not-found and path-not-found by checking the parent folder. Renames and moves finish by
 * flushing the affected folders, so the new names survive a crash.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>

#include "platform/error_messages.h"
#include "platform/nul_text.h"
#include "platform/posix/errno_error.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

// Windows codes used directly: 3 is a missing folder on the way, 183 an existing entry, and 1920 a
// link that was refused.
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAlreadyExists = 183;
constexpr std::uint32_t kCantAccessFile = 1920;
// A single read or write call is given at most 2^30 bytes; a larger span goes out over several
// turns of the loop.
constexpr std::size_t kMaxChunk = 1 << 30;

// Closes a descriptor that does not become a File (folders, failed set-ups).
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  // Gives up ownership: the descriptor is returned and -1 is stored, so the destructor no longer
  // closes it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Does not follow a final link, so a link is examined itself. On failure errno is left for the
// caller to read.
bool lstat_path(const fs::path& path, struct stat& info) {
  return ::lstat(path.c_str(), &info) == 0;
}

// Windows tells a missing file (2) from a missing folder on the way (3); POSIX says ENOENT for
// both, so look at the parent to read the same.
SystemError path_error(int err, const fs::path& path) {
  // Example: opening "a/b/c.txt" fails with ENOENT. If "a/b" cannot be found the result is 3; if
  // it can, the result is 2. A bare name has an empty parent and always gives 2.
  if (err == ENOENT) {
    const fs::path parent = path.parent_path();
    struct stat info;
    if (!parent.empty() && !lstat_path(parent, info)) return windows_error(kPathNotFound);
  }
  return errno_error(err);
}

int access_flags(Access access) {
  switch (access) {
    case Access::read: return O_RDONLY;
    case Access::write: return O_WRONLY;
    case Access::read_write: return O_RDWR;
    case Access::append: return O_WRONLY | O_APPEND;
  }
  // Reached only for a value outside the enumerators, which falls back to read-only.
  return O_RDONLY;
}

int disposition_flags(Disposition disposition) {
  switch (disposition) {
    case Disposition::open_existing: return 0;
    case Disposition::open_or_create: return O_CREAT;
    case Disposition::create_new:
    // create_fresh can share O_EXCL with create_new because File::open removes the old entry
    // first. If something reappears at that name in between, the open fails as "exists" rather
    // than taking it over.
    case Disposition::create_fresh: return O_CREAT | O_EXCL;
  }
  return 0;
}

// Removes the entry itself, whatever it is except a real folder (which Windows would not delete
// with DeleteFile either). A missing entry is success.
SysStatus remove_entry_for_fresh_file(const fs::path& path) {
  struct stat info;
  // lstat is used so that a link is removed itself and its target is left alone.
  if (!lstat_path(path, info)) {
    if (errno == ENOENT) return {};
    return Fail(path_error(errno, path));
  }
  if (S_ISDIR(info.st_mode)) return Fail(errno_error(EISDIR));
  // ENOENT from unlink is tolerated because the entry may vanish between the lstat and the unlink.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail(path_error(errno, path));
  return {};
}

// open(2) with the program's rules: close-on-exec, links refused on request, folders refused as
// Windows refuses them for CreateFile.
SysResult<int> open_fd(const fs::path& path, int flags, bool follow_links, mode_t mode = 0666) {
  // O_CLOEXEC keeps the descriptor out of any child the program starts later.
  flags |= O_CLOEXEC;
  // With O_NOFOLLOW, a link in the last path component makes open fail with ELOOP, which maps to
  // 1920.
  if (!follow_links) flags |= O_NOFOLLOW;
  int fd;
  do {
    // A signal that interrupts open is retried rather than reported as a failure.
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    // O_EXCL meets a link as "exists"; when links are refused, say so as for any other open.
    struct stat info;
    if (err == EEXIST && !follow_links && lstat_path(path, info) && S_ISLNK(info.st_mode)) {
      return Fail(windows_error(kCantAccessFile));
    }
    return Fail(path_error(err, path));
  }
  // Owning the descriptor here means it is closed if fstat fails or the entry turns out to be a
  // folder.
  ScopedFd owned(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0) return Fail(errno_error(errno));
  // On POSIX a read-only open of a folder succeeds, so the folder is refused afterwards, as EISDIR
  // (code 5).
  if (S_ISDIR(info.st_mode)) return Fail(errno_error(EISDIR));
  return owned.release();
}

constexpr std::uint32_t kWriteFault = 29;

// Repeats write until every byte is taken. A partial write drops the bytes already written and
// goes round again.
SysStatus write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), kMaxChunk));
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail(errno_error(errno));
    }
    // A write that takes nothing would loop forever; the device is not taking data.
    if (written == 0) return Fail(windows_error(kWriteFault));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Reads until `limit` bytes or the end, whichever comes first.
SysResult<std::string> read_fd(int fd,
                               std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  // Bytes are gathered through a 64 KiB stack buffer. Each read asks for at most what the limit
  // still allows; with a limit of 100, the first read asks for 100 bytes, not 65536.
  std::string out;
  char buffer[64 * 1024];
  while (out.size() < limit) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(errno_error(errno));
    }
    // Zero bytes means end of file, which ends the read before the limit is reached.
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

// Anything that is not a regular file, folder or link counts as special, such as a FIFO, socket or
// device. The link count is clamped to the largest uint32 value.
EntryInfo entry_info_of(const struct stat& info) {
  return EntryInfo{S_ISDIR(info.st_mode), S_ISLNK(info.st_mode),
                   static_cast<std::uint64_t>(info.st_size),
                   !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode),
                   static_cast<std::uint32_t>(std::min<nlink_t>(
                       info.st_nlink, std::numeric_limits<std::uint32_t>::max()))};
}

// A symbolic link is reported as a name-surrogate reparse point, which is how Windows classes
// links.
ListedEntry listed_entry_of(fs::path name, const struct stat& info) {
  const EntryInfo kind = entry_info_of(info);
  return ListedEntry{std::move(name), kind.size, kind.is_directory,
                     kind.is_link ? ReparseKind::name_surrogate : ReparseKind::none,
                     kind.is_special};
}

// Calls `visit` with the open folder and each entry's name, "." and ".." left out.
template <class Visit>
SysStatus for_each_name(const fs::path& folder, Visit visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return Fail(path_error(errno, folder));
  // readdir returns null both at the end and on error, so errno is cleared before each call and
  // read afterwards to tell the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The folder's descriptor is passed on so that the visitor can look up the entry relative to
    // the folder already open.
    if (name != "." && name != "..") visit(::dirfd(dir), name);
    errno = 0;
  }
  // errno is saved before closedir, which could overwrite it.
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return Fail(errno_error(err));
  return {};
}

// A rename is durable only once the folder holding the new name is on disk.
SysStatus flush_folder(const fs::path& folder) {
  // A path with no parent folder means the current folder.
  const fs::path name = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno_error(errno));
  ScopedFd owned(fd);
  // A file system that cannot fsync a folder reports EINVAL; that is treated as flushed.
  if (::fsync(fd) != 0 && errno != EINVAL) return Fail(errno_error(errno));  // EINVAL: no fsync
  return {};
}

SysStatus make_one_directory(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  const int err = errno;
  // An existing folder, or a link to one (stat follows links), counts as made; anything else
  // standing there gives 183.
  if (err == EEXIST) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    return Fail(windows_error(kAlreadyExists));
  }
  // ENOTDIR: a file stands where a parent should be; the parent's own creation reports it.
  if (err == ENOTDIR) return Fail(windows_error(kPathNotFound));
  // Any other failure goes through path_error, so a missing parent reads as 3, which is what
  // create_directories looks for.
  return Fail(path_error(err, path));
}

}  // namespace

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

// The descriptor held now is closed before the other one is taken over; self-assignment is left
// untouched.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() { close(); }

SysResult<File> File::open(const fs::path& path, OpenOptions options) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // create_fresh removes the old entry first, so the exclusive create that follows makes a new
  // file rather than reusing the old one's contents or permissions.
  if (options.disposition == Disposition::create_fresh) {
    if (auto removed = remove_entry_for_fresh_file(path); !removed.ok()) {
      return Fail(std::move(removed).error());
    }
  }
  auto fd = open_fd(path, access_flags(options.access) | disposition_flags(options.disposition),
                    options.follow_links, options.owner_only ? 0600 : 0666);
  if (!fd.ok()) return Fail(std::move(fd).error());
  return File(*fd);
}

bool File::is_open() const { return fd_ >= 0; }

SysStatus File::write_all(std::string_view bytes) { return write_fd(fd_, bytes); }

// Returns what a single write accepted, which may be less than asked. Only EINTR is retried.
SysResult<std::size_t> File::write_some(std::string_view bytes) {
  for (;;) {
    const ssize_t written = ::write(fd_, bytes.data(), std::min(bytes.size(), kMaxChunk));
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno != EINTR) return Fail(errno_error(errno));
  }
}

SysStatus File::seek(std::uint64_t offset) {
  // An offset beyond what off_t can hold is refused as EINVAL (87) instead of wrapping to a
  // negative position.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return Fail(errno_error(EINVAL));
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail(errno_error(errno));
  return {};
}

SysResult<std::string> File::read_all() { return read_fd(fd_); }

SysResult<std::string> File::read_at_most(std::size_t limit) { return read_fd(fd_, limit); }

// Keeps reading until the buffer is full, so a count below the buffer size means end of file was
// reached.
SysResult<std::size_t> File::read_into(std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd_, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(errno_error(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

SysResult<EntryInfo> File::info() {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return Fail(errno_error(errno));
  return entry_info_of(info);
}

SysStatus File::flush() {
  if (::fsync(fd_) != 0) return Fail(errno_error(errno));
  return {};
}

// Reads the Linux /proc link for this descriptor, which names the file it is open on.
SysResult<fs::path> File::final_path() {
  const std::string link = "/proc/self/fd/" + std::to_string(fd_);
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length < 0) return Fail(errno_error(errno));
  // readlink does not add a terminating NUL; it returns the length, which trims the preset
  // PATH_MAX string.
  target.resize(static_cast<std::size_t>(length));
  return fs::path(target);
}

SysResult<bool> File::try_lock_exclusive() {
  // flock locks belong to the open file description, so a second open() of the same file in
  // this process is refused like any other process.
  for (;;) {
    // LOCK_NB makes the call return at once instead of waiting for the holder.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    // Another holder of the lock gives false rather than an error.
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) return Fail(errno_error(errno));
  }
}

void File::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

SysResult<std::string> read_file(const fs::path& path, bool follow_links) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  auto fd = open_fd(path, O_RDONLY, follow_links);
  if (!fd.ok()) return Fail(std::move(fd).error());
  // The descriptor is closed when read_fd returns, whether or not it succeeded.
  ScopedFd owned(*fd);
  return read_fd(owned.get());
}

SysStatus write_file(const fs::path& path, std::string_view bytes, bool follow_links) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // O_TRUNC empties an existing file before the bytes are written; a new file gets mode 0666,
  // subject to the umask.
  auto fd = open_fd(path, O_WRONLY | O_CREAT | O_TRUNC, follow_links);
  if (!fd.ok()) return Fail(std::move(fd).error());
  ScopedFd owned(*fd);
  return write_fd(owned.get(), bytes);
}

SysStatus replace_file(const fs::path& from, const fs::path& to) {
  if (path_holds_nul(from) || path_holds_nul(to)) return Fail(nul_refusal());
  // rename replaces an existing file at `to` in a single step.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    struct stat info;
    // ENOENT while `from` still exists means the folder meant to hold `to` is missing, hence 3.
    if (err == ENOENT && lstat_path(from, info)) return Fail(windows_error(kPathNotFound));
    return Fail(path_error(err, from));
  }
  // The destination folder is flushed first, then the source folder when it is a different one, so
  // both the new name and the removal of the old one reach the disk.
  if (auto flushed = flush_folder(to.parent_path()); !flushed.ok()) return flushed;
  if (from.parent_path() != to.parent_path()) return flush_folder(from.parent_path());
  return {};
}

SysStatus move_file_new(const fs::path& from, const fs::path& to) {
  if (path_holds_nul(from) || path_holds_nul(to)) return Fail(nul_refusal());
  // A hard link is made only where nothing stands, which rename cannot promise; the source name
  // goes once the new one is in place.
  if (::link(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    if (err == EEXIST) return Fail(windows_error(kAlreadyExists));
    return Fail(path_error(err, from));
  }
  // Once the link exists, the old name is unlinked. If that fails, both names remain and the error
  // is returned.
  if (::unlink(from.c_str()) != 0) return Fail(path_error(errno, from));
  if (auto flushed = flush_folder(to.parent_path()); !flushed.ok()) return flushed;
  if (from.parent_path() != to.parent_path()) return flush_folder(from.parent_path());
  return {};
}

// The folder is made with mode 0700. Unlike make_one_directory, an existing folder here is an
// error (183).
SysStatus create_private_directory(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  if (::mkdir(path.c_str(), 0700) == 0) return {};
  const int err = errno;
  if (err == EEXIST) return Fail(windows_error(kAlreadyExists));
  return Fail(path_error(err, path));
}

SysStatus create_directories(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // A trailing separator leaves no filename, so "a/b/" is made as "a/b".
  const fs::path target =
      !path.has_filename() && path.has_relative_path() ? path.parent_path() : path;
  auto made = make_one_directory(target);
  // Only a missing parent (3) leads to creating parents; success and every other error return as
  // they are.
  if (made.ok() || made.error().code != kPathNotFound) return made;
  const fs::path parent = target.parent_path();
  // Stops at a root or a bare name, where there is no parent left to create.
  if (parent.empty() || parent == target) return made;
  // Qualified: a path argument brings std::filesystem::create_directories in as well.
  if (auto parents = platform::create_directories(parent); !parents.ok()) return parents;
  // Example "x/y/z" with only "x" missing: z fails with 3, "x/y" fails with 3, then "x" is made,
  // then "x/y", then "x/y/z".
  return make_one_directory(target);
}

SysStatus remove_file(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // unlink removes a link and not its target.
  if (::unlink(path.c_str()) != 0) return Fail(path_error(errno, path));
  return {};
}

SysResult<bool> entry_exists(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  struct stat info;
  // lstat means a link whose target is gone still counts as existing.
  if (lstat_path(path, info)) return true;
  SystemError error = path_error(errno, path);
  // Not-found errors of either kind read as false; any other failure is returned.
  if (error.is_not_found()) return false;
  return Fail(std::move(error));
}

SysResult<bool> is_link(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  struct stat info;
  if (!lstat_path(path, info)) return Fail(path_error(errno, path));
  return S_ISLNK(info.st_mode);
}

SysResult<EntryInfo> entry_info(const fs::path& path, bool follow_links) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  struct stat info;
  // follow_links chooses whether a link describes its target or itself.
  const bool found = follow_links ? ::stat(path.c_str(), &info) == 0 : lstat_path(path, info);
  if (!found) return Fail(path_error(errno, path));
  return entry_info_of(info);
}

SysResult<fs::path> final_path(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  char resolved[PATH_MAX];
  // realpath resolves every link together with "." and "..", and fails when any part of the path
  // is missing.
  if (::realpath(path.c_str(), resolved) == nullptr) return Fail(path_error(errno, path));
  return fs::path(resolved);
}

SysResult<std::vector<fs::path>> list_directory(const fs::path& folder) {
  if (path_holds_nul(folder)) return Fail(nul_refusal());
  std::vector<fs::path> names;
  // Only names are kept, in the order readdir gives them.
  if (auto walked = for_each_name(
          folder, [&](int, std::string_view name) { names.emplace_back(std::string(name)); });
      !walked.ok()) {
    return Fail(std::move(walked).error());
  }
  return names;
}

SysResult<std::vector<ListedEntry>> list_directory_entries(const fs::path& folder) {
  if (path_holds_nul(folder)) return Fail(nul_refusal());
  std::vector<ListedEntry> entries;
  if (auto walked =
          for_each_name(folder,
                        [&](int dir_fd, std::string_view name) {
                          const std::string copy(name);
                          struct stat info;
                          // The lookup is relative to the open folder and does not follow links.
                          // Any entry whose fstatat fails is left out of the list.
                          if (::fstatat(dir_fd, copy.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                            return;  // gone since it was listed
                          }
                          entries.push_back(listed_entry_of(fs::path(copy), info));
                        });
      !walked.ok()) {
    return Fail(std::move(walked).error());
  }
  return entries;
}

SysResult<ListedEntry> listed_entry(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  struct stat info;
  if (!lstat_path(path, info)) return Fail(path_error(errno, path));
  // Only the last component is kept as the name, as a folder listing would give it.
  return listed_entry_of(path.filename(), info);
}

// POSIX paths have no verbatim prefix, so the path comes back unchanged.
fs::path verbatim_path(const fs::path& path) { return path; }

}  // namespace zintrel::platform
