// What the Windows host asks of the shell besides its windows: opening a URL with the program
// the user chose for it, and starting the program anew.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "common/result.h"

namespace zintrel::window_host::win32 {

// Opens the URL, which has passed the opener's URL check, with the user's program for its
// scheme, and returns once the shell has handed it over. The error reads "failed to open
// <url>: " and the system's text.
[[nodiscard]] Status open_url(std::string_view url);

// Starts `program` anew without arguments, then ends this process through `exit` with code 0 (the
// host's exit, which removes its icon and windows first). Returns only when the program could not
// be started, or when `exit` returned.
[[nodiscard]] Status start_anew(const std::filesystem::path& program,
                                const std::function<void(int)>& exit);

// start_anew with this process's own executable.
[[nodiscard]] Status restart_process(const std::function<void(int)>& exit);

}  // namespace zintrel::window_host::win32
