// Writing to the process's standard error as raw bytes: a line break is "\n" on every build, and
// the write takes no lock, so it also serves a handler running while the process dies.
#pragma once

#include <string_view>

namespace zintrel::platform {

// Best effort: a missing or closed stream swallows the text.
void write_standard_error(std::string_view text);

}  // namespace zintrel::platform
