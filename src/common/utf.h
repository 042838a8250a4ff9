// UTF-8 is the program's text everywhere; UTF-16 only where Windows speaks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zintrel {

bool is_valid_utf8(std::string_view bytes);

// One decoded character: its code point and length, or -1 with length 1 for a byte that does
// not start a valid UTF-8 sequence (overlong forms, surrogates and values past U+10FFFF
// included). `subpart` is the length of what Unicode counts as one ill-formed sequence there:
// the longest start of a valid sequence, at least the one byte. For a valid character it equals
// `length`.
struct Utf8Char {
  long code_point;
  std::size_t length;
  std::size_t subpart = 1;
};
// Decodes the character starting at byte `at` (which must be inside `text`).
Utf8Char decode_utf8_char(std::string_view text, std::size_t at);
// Appends the UTF-8 form of a code point (which must be a valid scalar value).
void append_utf8(char32_t code_point, std::string& out);

// Bytes that should be UTF-8 but may not be, as UTF-8 text: valid sequences are kept as they
// are, and what is not valid becomes U+FFFD by one of two rules. Never fails.
// Per byte: each byte that does not start a valid sequence ("\xE2\x82" gives two).
std::string utf8_lossy_per_byte(std::string_view bytes);
// Per sequence: each ill-formed sequence as Unicode counts them (Utf8Char::subpart; "\xE2\x82"
// gives one).
std::string utf8_lossy_per_sequence(std::string_view bytes);

// Decodes UTF-8 into UTF-16; nullopt when the input is not valid UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// Encodes UTF-16 as UTF-8; nullopt when the input holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::u16string_view text);
// The same, each unpaired surrogate becoming U+FFFD (for text that is shown, never used).
std::string utf16_to_utf8_lossy(std::u16string_view text);

// --- UTF-16LE bytes: registry texts (REG_SZ and its kin) and what some tools print ----------

// The text of UTF-16LE bytes without the NUL units that end it (a REG_SZ's terminator, and any
// after it); an odd last byte is ignored.
// Lossy: each unpaired surrogate becomes U+FFFD. Never fails.
std::string utf16le_to_utf8_lossy(std::span<const std::uint8_t> bytes);
// Strict: nullopt when the bytes hold an unpaired surrogate.
std::optional<std::string> utf16le_to_utf8_strict(std::span<const std::uint8_t> bytes);

// Whether the UTF-16LE form ends with a NUL unit, as a REG_SZ is stored.
enum class NulTerminator { omit, append };
// The UTF-16LE bytes of UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::vector<std::uint8_t>> utf8_to_utf16le(std::string_view text,
                                                         NulTerminator terminator);

// Paths hold UTF-8 text on every build (wide on Windows, bytes on POSIX).
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);
// The same for a name the system gave, which need not be valid Unicode: each invalid unit (an
// unpaired surrogate on Windows, a byte outside a valid sequence on POSIX) becomes U+FFFD.
std::string path_to_utf8_lossy(const std::filesystem::path& path);
// The same, or nullopt when the name is not valid Unicode.
std::optional<std::string> path_to_utf8_strict(const std::filesystem::path& path);

// Whether the path holds a control character (U+0000 to U+001F): no Windows file name may, and
// a system call taking the path as NUL-terminated text would cut it at a NUL.
bool path_holds_control_character(const std::filesystem::path& path);

}  // namespace zintrel
