// The English messages Windows gives for the error codes the program meets, for the builds that
// are not Windows, so that error texts read the same everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "common/system_error.h"

namespace zintrel::platform {

// Windows' message for `code`; codes outside the table read "Unknown error (0x<hex>)".
std::string windows_error_message(std::uint32_t code);

// A SystemError for a Windows code, with its message.
SystemError windows_error(std::uint32_t code);

}  // namespace zintrel::platform
