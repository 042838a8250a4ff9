// The one rule by which executable paths are compared: a registered game and a running process
// are the same game when their paths normalise to the same text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zintrel::game_sessions {

// The normalised form of an executable's path, or nullopt when the text is no acceptable one.
// The path is first resolved to the final path of the file it names (links followed, letter case
// as stored); when that fails the text is used as given. Then "/" becomes "\", a leading
// "\\?\UNC\" (UNC in any case) becomes "\\" and a leading "\\?\" goes; what remains must be
// "<letter>:\" with at least one more character, or "\\" followed by server, share and at least
// one more non-empty piece; no piece between backslashes may be "." or ".." (empty ones may);
// it must end in ".exe" ignoring ASCII case; and the result is its full Unicode lower case.
std::optional<std::string> normalize_exe_path(std::string_view path);

}  // namespace zintrel::game_sessions
