// POSIX failures in the Windows terms every seam speaks.
#pragma once

#include <cstdint>

#include "common/system_error.h"

namespace zintrel::platform {

// The Windows code closest to `err` (ENOENT is 2, EACCES is 5, ...); 31 for the rest.
std::uint32_t windows_code_for_errno(int err);

// A SystemError with that code and Windows' message for it.
SystemError errno_error(int err);

}  // namespace zintrel::platform
