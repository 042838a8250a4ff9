/*
 * Decides when two executable paths name the same file. normalize_exe_path normalises the
 * platform's final path when it resolves and is valid UTF-8, else the given text. The helpers do
 * the textual checks, and split_at_backslashes serves both the absolute test and the dot-piece
 * test.
 */
#include "game_sessions/exe_path.h"

#include <vector>

#include "common/text.h"
#include "common/unicode_case.h"
#include "common/utf.h"
#include "platform/files.h"

namespace zintrel::game_sessions {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Always gives at least one piece, and keeps empty ones: "" gives {""}, and "a\b\" gives {"a",
// "b", ""}.
std::vector<std::string_view> split_at_backslashes(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\\', start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

bool is_absolute(std::string_view text) {
  if (text.size() > 3 && is_ascii_letter(text[0]) && text[1] == ':' && text[2] == '\\') {
    return true;
  }
  if (!text.starts_with("\\\\")) return false;
  std::size_t named = 0;
  for (std::string_view piece : split_at_backslashes(text.substr(2))) {
    if (!piece.empty()) ++named;
  }
  return named >= 3;
}

// Every step after the resolution.
std::optional<std::string> normalize_resolved_exe_path(std::string_view given) {
  if (given.empty() || given.find('\0') != std::string_view::npos) return std::nullopt;
  std::string text(given);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  // \\?\UNC\srv\share\x becomes \\srv\share\x, and \\?\C:\x becomes C:\x; the size check keeps the
  // substr within the text.
  if (text.starts_with("\\\\?\\") && text.size() >= 8 &&
      equals_ignoring_ascii_case(std::string_view(text).substr(4, 4), "UNC\\")) {
    text.replace(0, 8, "\\\\");
  } else if (text.starts_with("\\\\?\\")) {
    text.erase(0, 4);
  }
  if (!is_absolute(text)) return std::nullopt;
  for (std::string_view piece : split_at_backslashes(text)) {
    if (piece == "." || piece == "..") return std::nullopt;
  }
  if (!ascii_lower(text).ends_with(".exe")) return std::nullopt;
  return to_lower_full(text);
}

}  // namespace

std::optional<std::string> normalize_exe_path(std::string_view path) {
  auto resolved = platform::resolve_windows_path(path);
  if (resolved.ok() && is_valid_utf8(resolved->final_path)) {
    return normalize_resolved_exe_path(resolved->final_path);
  }
  return normalize_resolved_exe_path(path);
}

}  // namespace zintrel::game_sessions
