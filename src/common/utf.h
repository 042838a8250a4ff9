// UTF-8 is the program's text everywhere; UTF-16 only where Windows speaks it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zintrel {

bool is_valid_utf8(std::string_view bytes);

// One decoded character: its code point, or -1 (with length 1) for a byte that does not start a
// valid UTF-8 sequence (overlong forms, surrogates and values past U+10FFFF included).
struct Utf8Char {
  long code_point;
  std::size_t length;
};
// Decodes the character starting at byte `at` (which must be inside `text`).
Utf8Char decode_utf8_char(std::string_view text, std::size_t at);
// Appends the UTF-8 form of a code point (which must be a valid scalar value).
void append_utf8(char32_t code_point, std::string& out);

// The bytes as UTF-8 text, each byte that does not start a valid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes UTF-8 into UTF-16; nullopt when the input is not valid UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// Encodes UTF-16 as UTF-8; nullopt when the input holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::u16string_view text);

// Paths hold UTF-8 text on every build (wide on Windows, bytes on POSIX).
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

// Whether the path holds a control character (U+0000 to U+001F): no Windows file name may, and
// a system call taking the path as NUL-terminated text would cut it at a NUL.
bool path_holds_control_character(const std::filesystem::path& path);

}  // namespace zintrel
