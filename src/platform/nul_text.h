// Texts holding U+0000, which the seams refuse. The system takes paths, arguments and variables
// as NUL-terminated texts and would silently cut such a text short at the NUL: a child would run
// with other arguments than asked, a path would name another file ("keep.txt" for
// "keep.txt\0.bak"). So every seam call that hands a text to the system refuses one that holds
// a NUL, before anything is done, with the same error.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/system_error.h"
#include "platform/error_messages.h"

namespace zintrel::platform {

inline bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

inline bool path_holds_nul(const std::filesystem::path& path) {
  return path.native().find(std::filesystem::path::value_type{}) !=
         std::filesystem::path::string_type::npos;
}

// The refusal of a text holding a NUL: ERROR_INVALID_PARAMETER (87).
inline SystemError nul_refusal() { return windows_error(87); }

}  // namespace zintrel::platform
