// The folders that deletion, shredding and cache emptying must never reach: the Windows and
// program folders, the machine-wide application data, the web view's data and the program's
// own data folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zintrel::files {

// Whether any component of the path, read with Windows path syntax (a drive or UNC prefix, the
// root, ".", ".." and names; either separator outside a `\\?\` path), equals one of the
// protected folder names after full Unicode lower-casing. Only whole components match, so
// "Windows" anywhere matches and "WindowsApps" does not. The text is tested as written: it is
// not made absolute and links on the way are not resolved (callers that act on a file also
// test its final path). A component that is not valid UTF-8 never matches.
bool is_protected_path(std::string_view path);
// The same for a path the system gave; a name that is not valid Unicode never matches.
bool is_protected_path(const std::filesystem::path& path);
// Texts pick the text test, not a conversion to a path.
inline bool is_protected_path(const std::string& path) {
  return is_protected_path(std::string_view(path));
}
inline bool is_protected_path(const char* path) {
  return is_protected_path(std::string_view(path));
}

}  // namespace zintrel::files
