/*
 * Wraps the Win32 file calls behind the portable file layer: a move-only File that owns a raw
 * HANDLE, plus free functions to read, write, rename, delete, create folders, ask about entries
 * and list folders. Each public entry first refuses a path holding a NUL and then goes through
 * shared helpers: open_handle opens and, when links aren't followed, refuses a handle that landed
 * on a reparse point; info_of_handle and listed_entry_of turn system records into EntryInfo and
 * ListedEntry; for_each_found drives the folder search. Failures come back as SysResult or
 * SysStatus carrying the Windows error code.
 */
#include "platform/files.h"

#include <algorithm>
#include <limits>

#include "platform/nul_text.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
using win32::last_error;
using win32::ScopedHandle;

namespace {

// Others may read, write, rename or delete the file while we hold it open; whole-file locks are
// the program's only exclusion, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Each ReadFile or WriteFile asks for at most 1 GiB, so a size_t length always fits the DWORD
// count those calls take; a 3 GiB write goes out as three 1 GiB calls.
constexpr DWORD kMaxChunk = 1u << 30;
// Both halves all-ones make the locked length the largest 64-bit value, so the lock covers the
// whole file at any size, including bytes past its current end.
constexpr DWORD kWholeFileLow = MAXDWORD;
constexpr DWORD kWholeFileHigh = MAXDWORD;

DWORD desired_access(Access access) {
  switch (access) {
    case Access::read: return GENERIC_READ;
    case Access::write: return GENERIC_WRITE;
    case Access::read_write: return GENERIC_READ | GENERIC_WRITE;
    // Append data only: the system puts every write at the current end, for every handle.
    case Access::append: return FILE_APPEND_DATA | SYNCHRONIZE;
  }
  // Reached only for a value outside the enum; falls back to read access.
  return GENERIC_READ;
}

DWORD creation_disposition(Disposition disposition) {
  switch (disposition) {
    case Disposition::open_existing: return OPEN_EXISTING;
    case Disposition::open_or_create: return OPEN_ALWAYS;
    // create_fresh asks for CREATE_NEW as well: File::open deletes any existing entry first, so
    // this create fails only if something takes the name in between.
    case Disposition::create_new:
    case Disposition::create_fresh: return CREATE_NEW;
  }
  return OPEN_EXISTING;
}

// INVALID_FILE_ATTRIBUTES is the failure value; the thread's last error becomes the result.
SysResult<DWORD> attributes_of(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(last_error());
  return attributes;
}

// Deletes the entry itself: a link (to a file or a folder) goes, its target stays. A real folder
// is refused by DeleteFileW with code 5.
SysStatus delete_entry(const fs::path& path) {
  auto attributes = attributes_of(path);
  if (!attributes.ok()) return Fail(std::move(attributes).error());
  // Both bits must be set: a folder link goes through RemoveDirectoryW, which removes the link and
  // leaves the target; a file, including a file symlink, goes through DeleteFileW.
  const DWORD folder_link = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  const BOOL deleted = (*attributes & folder_link) == folder_link ? ::RemoveDirectoryW(path.c_str())
                                                                  : ::DeleteFileW(path.c_str());
  if (!deleted) return Fail(last_error());
  return {};
}

SysResult<bool> handle_is_reparse_point(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(handle, &information)) return Fail(last_error());
  return (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// share defaults to kShareAll; File::open narrows it to FILE_SHARE_READ when deny_writers is asked
// for.
SysResult<ScopedHandle> open_handle(const fs::path& path, DWORD access, DWORD creation,
                                    bool follow_links, DWORD share = kShareAll) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself, which we then refuse, so nothing is ever
  // read or written through it.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  ScopedHandle handle(
      ::CreateFileW(path.c_str(), access, share, nullptr, creation, flags, nullptr));
  if (!handle.is_valid()) return Fail(last_error());
  // The check is made on the open handle, so it describes exactly the object that was opened
  // rather than whatever the path names a moment later.
  if (!follow_links) {
    auto reparse = handle_is_reparse_point(handle.get());
    if (!reparse.ok()) return Fail(std::move(reparse).error());
    if (*reparse) return Fail(windows_error(ERROR_CANT_ACCESS_FILE));
  }
  return handle;
}

// The size joins the two halves: high 1 and low 0 give 4294967296 bytes.
SysResult<EntryInfo> info_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(handle, &information)) return Fail(last_error());
  // A console, a pipe or another device is no file on a disk.
  return EntryInfo{
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
      (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow,
      (information.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 ||
          ::GetFileType(handle) != FILE_TYPE_DISK,
      information.nNumberOfLinks};
}

// Opens a file or folder (backup semantics) with no access right, enough to ask what it is.
SysResult<ScopedHandle> open_for_query(const fs::path& path) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without
  // FILE_FLAG_OPEN_REPARSE_POINT the handle lands on a link's target.
  ScopedHandle handle(::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.is_valid()) return Fail(last_error());
  return handle;
}

ListedEntry listed_entry_of(const WIN32_FIND_DATAW& found) {
  ReparseKind reparse = ReparseKind::none;
  // For a reparse point the search puts its tag in dwReserved0.
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // Name-surrogate tags mark entries that stand for another name, such as symlinks and
    // junctions; every other reparse tag is reported as other.
    reparse = IsReparseTagNameSurrogate(found.dwReserved0) ? ReparseKind::name_surrogate
                                                           : ReparseKind::other;
  }
  return ListedEntry{fs::path(std::wstring(found.cFileName)),
                     (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                     (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, reparse,
                     (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0};
}

// Calls `visit` with each entry the search finds in `folder`, "." and ".." left out.
template <class Visit>
SysStatus for_each_found(const fs::path& folder, Visit visit) {
  WIN32_FIND_DATAW found;
  // The pattern "folder\*" matches every entry in the folder.
  const fs::path pattern = folder / L"*";
  // FindExInfoBasic skips the short 8.3 names, which are never read here;
  // FIND_FIRST_EX_LARGE_FETCH asks the system for bigger batches per call.
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return Fail(last_error());
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    // The first entry is already in `found` from FindFirstFileExW, so each pass visits before it
    // fetches the next.
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") visit(found);
    if (!::FindNextFileW(find, &found)) {
      error = ::GetLastError();
      break;
    }
  }
  ::FindClose(find);
  // The loop leaves only through a failed FindNextFileW: ERROR_NO_MORE_FILES is the normal end,
  // while any other code fails the whole call even though `visit` has already seen the earlier
  // entries.
  if (error != ERROR_NO_MORE_FILES) return Fail(windows_error(error));
  return {};
}

SysStatus write_handle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // A short write is not an error; the loop resumes after the bytes taken until all are written.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kMaxChunk));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return Fail(last_error());
    // A write that takes nothing would loop forever; the device is not taking data.
    if (written == 0) return Fail(windows_error(ERROR_WRITE_FAULT));
    bytes.remove_prefix(written);
  }
  return {};
}

// ERROR_ALREADY_EXISTS counts as success only when the existing entry is a folder; a file of that
// name fails with the original error.
SysStatus make_one_directory(const fs::path& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) return {};
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    auto attributes = attributes_of(path);
    if (attributes.ok() && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  }
  return Fail(windows_error(error));
}

}  // namespace

// The source is left with a null handle, so its destructor closes nothing.
File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

File& File::operator=(File&& other) noexcept {
  // The self-move guard keeps close() from closing the very handle that would be kept.
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

File::~File() { close(); }

SysResult<File> File::open(const fs::path& path, OpenOptions options) {
  // The NUL check comes first, before anything touches the disk.
  if (path_holds_nul(path)) return Fail(nul_refusal());
  if (options.disposition == Disposition::create_fresh) {
    // Not-found is ignored, so create_fresh on a missing path simply creates it; any other delete
    // error stops the open.
    if (auto deleted = delete_entry(path); !deleted.ok() && !deleted.error().is_not_found()) {
      return Fail(std::move(deleted).error());
    }
  }
  auto handle =
      open_handle(path, desired_access(options.access), creation_disposition(options.disposition),
                  options.follow_links, options.deny_writers ? FILE_SHARE_READ : kShareAll);
  if (!handle.ok()) return Fail(std::move(handle).error());
  // release() hands ownership from the ScopedHandle to the File, so the handle is not closed when
  // the result goes out of scope.
  return File(handle->release());
}

bool File::is_open() const { return handle_ != nullptr; }

SysStatus File::write_all(std::string_view bytes) { return write_handle(handle_, bytes); }

// One WriteFile of at most kMaxChunk bytes; the count written may be smaller than asked, and the
// caller decides whether to go on.
SysResult<std::size_t> File::write_some(std::string_view bytes) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kMaxChunk));
  DWORD written = 0;
  if (!::WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return Fail(last_error());
  return static_cast<std::size_t>(written);
}

SysStatus File::seek(std::uint64_t offset) {
  // SetFilePointerEx takes a signed offset; a larger value would turn negative, so it is refused
  // up front.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) {
    return Fail(windows_error(ERROR_NEGATIVE_SEEK));
  }
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN)) return Fail(last_error());
  return {};
}

SysResult<std::string> File::read_all() {
  return read_at_most(std::numeric_limits<std::size_t>::max());
}

// Reads until the limit, the end of file (a zero-byte read) or a closed pipe (ERROR_BROKEN_PIPE,
// whose writer has gone), all treated as the end of data. With a limit of 100000 it reads 65536
// and then 34464 bytes.
SysResult<std::string> File::read_at_most(std::size_t limit) {
  std::string out;
  char buffer[64 * 1024];
  while (out.size() < limit) {
    const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, limit - out.size()));
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, wanted, &got, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      return Fail(last_error());
    }
    if (got == 0) break;
    out.append(buffer, got);
  }
  return out;
}

// Fills the span until it is full or the data ends, chunked as for writes; a count below the
// span's size means the end was reached.
SysResult<std::size_t> File::read_into(std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(buffer.size() - filled, kMaxChunk));
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer.data() + filled, wanted, &got, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      return Fail(last_error());
    }
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

SysResult<EntryInfo> File::info() { return info_of_handle(handle_); }

SysStatus File::flush() {
  if (!::FlushFileBuffers(handle_)) return Fail(last_error());
  return {};
}

// The call does not wait: ERROR_LOCK_VIOLATION, meaning another handle holds a lock, and
// ERROR_IO_PENDING come back as false rather than as errors.
SysResult<bool> File::try_lock_exclusive() {
  OVERLAPPED whole_file{};
  if (::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeFileLow,
                   kWholeFileHigh, &whole_file)) {
    return true;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  return Fail(windows_error(error));
}

void File::close() {
  if (handle_ == nullptr) return;
  // Windows releases the locks of a closed handle only "in due course"; unlocking first makes
  // the file free the moment we let go. Fails harmlessly when we held no lock.
  OVERLAPPED whole_file{};
  ::UnlockFileEx(handle_, 0, kWholeFileLow, kWholeFileHigh, &whole_file);
  ::CloseHandle(handle_);
  // A null handle marks the File closed, so a later close() or the destructor does nothing.
  handle_ = nullptr;
}

// Opens for reading only an entry that already exists, then reads it to the end.
SysResult<std::string> read_file(const fs::path& path, bool follow_links) {
  auto file = File::open(path, {Access::read, Disposition::open_existing, follow_links});
  if (!file.ok()) return Fail(std::move(file).error());
  return file->read_all();
}

SysStatus write_file(const fs::path& path, std::string_view bytes, bool follow_links) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // OPEN_ALWAYS and truncating ourselves: CREATE_ALWAYS would replace a link given follow_links
  // false before we could refuse it, and it fails on hidden files.
  auto handle = open_handle(path, GENERIC_WRITE, OPEN_ALWAYS, follow_links);
  if (!handle.ok()) return Fail(std::move(handle).error());
  // Truncating at the start position just after opening empties any old contents before the new
  // bytes go in.
  if (!::SetEndOfFile(handle->get())) return Fail(last_error());
  return write_handle(handle->get(), bytes);
}

// The target is overwritten if present; MOVEFILE_WRITE_THROUGH makes the call return only after
// the move has been flushed to disk.
SysStatus replace_file(const fs::path& from, const fs::path& to) {
  if (path_holds_nul(from) || path_holds_nul(to)) return Fail(nul_refusal());
  if (!::MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(last_error());
  }
  return {};
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when `to` already exists.
SysStatus move_file_new(const fs::path& from, const fs::path& to) {
  if (path_holds_nul(from) || path_holds_nul(to)) return Fail(nul_refusal());
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return Fail(last_error());
  return {};
}

// Unlike create_directories, an existing folder is an error here and no parent is made.
SysStatus create_private_directory(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  if (::CreateDirectoryW(path.c_str(), nullptr)) return {};
  return Fail(windows_error(::GetLastError()));
}

SysStatus create_directories(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // A path ending in a separator has an empty filename; taking its parent_path strips just the
  // separator, so "C:\a\b\" becomes "C:\a\b".
  const fs::path target =
      !path.has_filename() && path.has_relative_path() ? path.parent_path() : path;
  auto made = make_one_directory(target);
  // Only ERROR_PATH_NOT_FOUND, a missing parent, leads to making the parents; success or any other
  // error is returned as is.
  if (made.ok() || made.error().code != ERROR_PATH_NOT_FOUND) return made;
  const fs::path parent = target.parent_path();
  // Stops at a root, whose parent_path is itself or empty, so the recursion always ends.
  if (parent.empty() || parent == target) return made;
  // Qualified: a path argument brings std::filesystem::create_directories in as well.
  if (auto parents = platform::create_directories(parent); !parents.ok()) return parents;
  // With the parents in place the folder is tried once more.
  return make_one_directory(target);
}

SysStatus remove_file(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  return delete_entry(path);
}

SysResult<bool> entry_exists(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  auto attributes = attributes_of(path);
  if (attributes.ok()) return true;
  // Only not-found means absent; other failures such as access denied are passed on, so a caller
  // doesn't mistake them for absence.
  if (attributes.error().is_not_found()) return false;
  return Fail(std::move(attributes).error());
}

SysResult<bool> is_link(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  auto attributes = attributes_of(path);
  if (!attributes.ok()) return Fail(std::move(attributes).error());
  return (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

SysResult<EntryInfo> entry_info(const fs::path& path, bool follow_links) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // Following links opens the target and asks through its handle; the other branch reads the
  // attributes by path without opening anything, and the last field info_of_handle fills from the
  // link count takes its default.
  if (follow_links) {
    auto handle = open_for_query(path);
    if (!handle.ok()) return Fail(std::move(handle).error());
    return info_of_handle(handle->get());
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return Fail(last_error());
  }
  return EntryInfo{(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                   (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                   (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                   (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0};
}

namespace {

// When the buffer is too small the call returns the length it needs, terminator included; on
// success it returns the length without it. For a 300-character path: 260 is too small, 301 comes
// back, the buffer grows to 301, and the next call returns 300.
SysResult<std::wstring> final_path_of_handle(HANDLE handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return Fail(last_error());
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

}  // namespace

SysResult<fs::path> File::final_path() {
  auto final = final_path_of_handle(static_cast<HANDLE>(handle_));
  if (!final.ok()) return Fail(std::move(final).error());
  return fs::path(*final);
}

SysResult<fs::path> final_path(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  auto handle = open_for_query(path);
  if (!handle.ok()) return Fail(std::move(handle).error());
  auto final = final_path_of_handle(handle->get());
  if (!final.ok()) return Fail(std::move(final).error());
  return fs::path(*final);
}

// Text that cannot be converted to UTF-16 or holds a NUL is refused as ERROR_INVALID_NAME; the
// result pairs the final path as UTF-8 with whether it is a folder.
SysResult<WindowsPathTarget> resolve_windows_path(std::string_view path) {
  const std::optional<std::wstring> wide = win32::to_wide(path);
  if (!wide || holds_nul(path)) {
    return Fail(windows_error(ERROR_INVALID_NAME));
  }
  auto handle = open_for_query(fs::path(*wide));
  if (!handle.ok()) return Fail(std::move(handle).error());
  auto final = final_path_of_handle(handle->get());
  if (!final.ok()) return Fail(std::move(final).error());
  auto info = info_of_handle(handle->get());
  if (!info.ok()) return Fail(std::move(info).error());
  auto text = win32::from_wide(*final);
  if (!text) return Fail(windows_error(ERROR_INVALID_NAME));
  return WindowsPathTarget{std::move(*text), info->is_directory, fs::path(*final)};
}

// fs::absolute joins a relative path to the current folder; links are not resolved.
std::optional<std::string> windows_path_of(const fs::path& path) {
  if (path_holds_nul(path)) return std::nullopt;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  return path_to_utf8(absolute);
}

SysResult<std::vector<fs::path>> list_directory(const fs::path& folder) {
  if (path_holds_nul(folder)) return Fail(nul_refusal());
  std::vector<fs::path> names;
  if (auto walked = for_each_found(folder,
                                   [&](const WIN32_FIND_DATAW& found) {
                                     names.emplace_back(std::wstring(found.cFileName));
                                   });
      !walked.ok()) {
    return Fail(std::move(walked).error());
  }
  return names;
}

SysResult<std::vector<ListedEntry>> list_directory_entries(const fs::path& folder) {
  if (path_holds_nul(folder)) return Fail(nul_refusal());
  std::vector<ListedEntry> entries;
  if (auto walked = for_each_found(
          folder,
          [&](const WIN32_FIND_DATAW& found) { entries.push_back(listed_entry_of(found)); });
      !walked.ok()) {
    return Fail(std::move(walked).error());
  }
  return entries;
}

SysResult<ListedEntry> listed_entry(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  // The search would take wildcards in the name as a pattern and describe some other entry.
  if (path.filename().native().find_first_of(L"*?") != std::wstring::npos) {
    return Fail(windows_error(ERROR_INVALID_NAME));
  }
  WIN32_FIND_DATAW found;
  // Searching for the path itself describes that one entry without following a link, its tag read
  // as in listings; the handle is closed at once.
  HANDLE find =
      ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return Fail(last_error());
  ::FindClose(find);
  return listed_entry_of(found);
}

fs::path verbatim_path(const fs::path& path) {
  if (!path.is_absolute()) return path;
  std::wstring text = path.lexically_normal().make_preferred().native();
  if (text.starts_with(L"\\\\?\\")) return path;
  if (text.starts_with(L"\\\\")) return fs::path(L"\\\\?\\UNC\\" + text.substr(2));
  return fs::path(L"\\\\?\\" + text);
}

}  // namespace zintrel::platform
