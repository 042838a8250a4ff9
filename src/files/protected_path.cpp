/*
 * Decides whether a path text passes through a protected folder by splitting it into components
 * and comparing each, fully lower-cased, with a fixed name list. parse_prefix first measures the
 * drive, UNC or device prefix, so its parts are never tested as names, and chooses which
 * characters separate the rest. The path overload converts to UTF-8 lossily and runs the same text
 * test.
 */
#include "files/protected_path.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/unicode_case.h"
#include "common/utf.h"

namespace zintrel::files {
namespace {

constexpr std::array<std::string_view, 8> kProtectedNames = {
    "windows",       "system32",
    "syswow64",      "programdata",
    "program files", "program files (x86)",
    "ebwebview",     "com.oskel.zintrel-app",
};

bool is_any_separator(char c) { return c == '\\' || c == '/'; }
bool is_backslash(char c) { return c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool starts_with_ascii_nocase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  return std::equal(head.begin(), head.end(), text.begin(), [](char a, char b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return lower(a) == lower(b);
  });
}

// Skips one component (up to the next separator) and the separator after it.
std::size_t skip_component(std::string_view text, std::size_t at, bool (*is_separator)(char)) {
  while (at < text.size() && !is_separator(text[at])) ++at;
  // Stepping past the separator leaves the position at the next component; at the end of the text
  // it stays at the size.
  return at < text.size() ? at + 1 : at;
}

// Where the prefix ends, and which separators the rest uses. A `\\?\` path is taken literally
// by Windows: only a backslash separates there.
struct Prefix {
  std::size_t length = 0;
  bool (*is_separator)(char) = is_any_separator;
};

Prefix parse_prefix(std::string_view text) {
  if (text.size() >= 2 && is_any_separator(text[0]) && is_any_separator(text[1])) {
    if (text.substr(0, 4) == "\\\\?\\") {
      std::string_view rest = text.substr(4);
      if (starts_with_ascii_nocase(rest, "UNC\\")) {
        // \\?\UNC\server\share
        std::size_t at = skip_component(text, 8, is_backslash);
        // Index 8 lies just past the eight characters of \\?\UNC\; the first skip takes the
        // server, this one the share, each with its trailing backslash, so for \\?\UNC\srv\share\x
        // the prefix ends where x begins.
        at = skip_component(text, at, is_backslash);
        return {at, is_backslash};
      }
      if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
        return {6, is_backslash};  // \\?\C:
      }
      std::size_t end = 4;
      while (end < text.size() && text[end] != '\\') ++end;
      return {end, is_backslash};  // \\?\Volume{...}
    }
    if (text.size() >= 4 && text[2] == '.' && is_any_separator(text[3])) {
      std::size_t end = 4;  // \\.\device
      while (end < text.size() && !is_any_separator(text[end])) ++end;
      return {end, is_any_separator};
    }
    // \\server\share: the share belongs to the prefix.
    std::size_t at = skip_component(text, 2, is_any_separator);
    // Unlike \\?\UNC, this prefix stops before the share's separator, so the component walk first
    // meets an empty name, which never matches.
    std::size_t end = at;
    while (end < text.size() && !is_any_separator(text[end])) ++end;
    return {end, is_any_separator};
  }
  // A drive prefix is just its two characters; "C:\Windows" then tests an empty component before
  // the root separator, then "Windows".
  if (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') return {2, is_any_separator};
  return {};
}

bool is_protected_name(std::string_view name) {
  // Empty, dot and invalid UTF-8 components never match.
  if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name)) return false;
  const std::string lowered = to_lower_full(name);
  return std::find(kProtectedNames.begin(), kProtectedNames.end(), lowered) !=
         kProtectedNames.end();
}

}  // namespace

bool is_protected_path(std::string_view path) {
  const Prefix prefix = parse_prefix(path);
  std::size_t at = prefix.length;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !prefix.is_separator(path[end])) ++end;
    if (is_protected_name(path.substr(at, end - at))) return true;
    at = end + 1;
  }
  return false;
}

bool is_protected_path(const std::filesystem::path& path) {
  return is_protected_path(std::string_view(path_to_utf8_lossy(path)));
}

}  // namespace zintrel::files
