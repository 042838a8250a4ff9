/*
 * Maps an errno value to the nearest Windows error code, so that POSIX failures reach callers in
 * the same codes as on Windows. For example, ENOENT becomes 2 and EISDIR becomes 5. Any errno
 * without its own case becomes 31. errno_error then wraps that code, together with its message, in
 * a SystemError.
 */
#include "platform/posix/errno_error.h"

#include <cerrno>

#include "platform/error_messages.h"

namespace zintrel::platform {

std::uint32_t windows_code_for_errno(int err) {
  switch (err) {
    case ENOENT: return 2;   // ERROR_FILE_NOT_FOUND
    case ENOTDIR: return 3;  // ERROR_PATH_NOT_FOUND
    case EMFILE:
    case ENFILE: return 4;  // ERROR_TOO_MANY_OPEN_FILES
    case EACCES:
    case EPERM:
    case EISDIR: return 5;        // ERROR_ACCESS_DENIED
    case EBADF: return 6;         // ERROR_INVALID_HANDLE
    case ENOMEM: return 8;        // ERROR_NOT_ENOUGH_MEMORY
    case EXDEV: return 17;        // ERROR_NOT_SAME_DEVICE
    case EROFS: return 19;        // ERROR_WRITE_PROTECT
    case EBUSY: return 32;        // ERROR_SHARING_VIOLATION
    case EWOULDBLOCK: return 33;  // ERROR_LOCK_VIOLATION
#if EAGAIN != EWOULDBLOCK
    case EAGAIN: return 33;
#endif
    case EEXIST: return 80;         // ERROR_FILE_EXISTS
    case EINVAL: return 87;         // ERROR_INVALID_PARAMETER
    case ENOSPC: return 112;        // ERROR_DISK_FULL
    case ENOTEMPTY: return 145;     // ERROR_DIR_NOT_EMPTY
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    case EIO: return 1117;          // ERROR_IO_DEVICE
    // ELOOP is what O_NOFOLLOW gives on a link, so a refused link reads as 1920, the same code
    // open_fd reports directly.
    case ELOOP: return 1920;        // ERROR_CANT_ACCESS_FILE: what a refused link reads as
    default: return 31;             // ERROR_GEN_FAILURE
  }
}

SystemError errno_error(int err) { return windows_error(windows_code_for_errno(err)); }

}  // namespace zintrel::platform
