// What the Windows host asks of the shell besides its windows: opening a URL with the program
// the user chose for it.
#pragma once

#include <string_view>

#include "common/result.h"

namespace zintrel::window_host::win32 {

// Opens the URL, which has passed the opener's URL check, with the user's program for its
// scheme, and returns once the shell has handed it over. The error reads "failed to open
// <url>: " and the system's text.
[[nodiscard]] Status open_url(std::string_view url);

}  // namespace zintrel::window_host::win32
