/*
 * Converts between UTF-8, UTF-16, UTF-16LE bytes and filesystem paths. decode_utf8_char checks one
 * character against the lead-byte ranges from lead_of, and every UTF-8 reader here loops over it;
 * append_utf8 is the one encoder. All UTF-16 input goes through one templated decoder, which pairs
 * surrogates and either replaces or refuses an unpaired one, as the caller chooses.
 */
#include "common/utf.h"

namespace zintrel {
namespace {

// How many continuation bytes follow a lead byte, and the range the first of them must be in
// (which rules out overlong forms, surrogates and code points past U+10FFFF); 0 for a byte that
// never starts a sequence of two or more.
struct Lead {
  int continuations;
  unsigned char first_low;
  unsigned char first_high;
};

// The narrowed first-continuation ranges reject bad forms at the second byte: E0 needs A0 or more
// (no overlong form), ED allows at most 9F (no surrogate), F0 needs at least 90, and F4 allows at
// most 8F (nothing past U+10FFFF). C0, C1 and F5 and up fall through to the default.
Lead lead_of(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

constexpr char32_t kReplacement = U'\uFFFD';

bool is_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

enum class UnpairedSurrogate { replace, refuse };

// The one UTF-16 decoder: `count` units, unit `i` read by `unit(i)`.
template <class UnitAt>
std::optional<std::string> decode_utf16(std::size_t count, UnitAt unit, UnpairedSurrogate rule) {
  std::string out;
  // One byte per unit is a lower bound on the output, since every unit yields at least one byte.
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t code_point = unit(i);
    if (is_high_surrogate(code_point) && i + 1 < count && is_low_surrogate(unit(i + 1))) {
      // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and both units are
      // consumed.
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (is_surrogate(code_point)) {
      // Reached by a high surrogate with no low one after it, or by a lone low surrogate.
      if (rule == UnpairedSurrogate::refuse) return std::nullopt;
      code_point = kReplacement;
    }
    append_utf8(code_point, out);
  }
  return out;
}

std::optional<std::string> decode_utf16(std::u16string_view text, UnpairedSurrogate rule) {
  return decode_utf16(
      text.size(), [text](std::size_t i) -> char32_t { return text[i]; }, rule);
}

// Without the NUL units that end the bytes; an odd last byte is not a unit.
std::optional<std::string> decode_utf16le(std::span<const std::uint8_t> bytes,
                                          UnpairedSurrogate rule) {
  // Low byte first; the shift happens after promotion to int, so no bits are lost.
  auto unit = [bytes](std::size_t i) -> char32_t { return bytes[2 * i] | (bytes[2 * i + 1] << 8); };
  // Only NUL units at the end are dropped below; a NUL inside the text is kept and encoded as a
  // NUL byte.
  std::size_t count = bytes.size() / 2;
  while (count > 0 && unit(count - 1) == 0) --count;
  return decode_utf16(count, unit, rule);
}

}  // namespace

Utf8Char decode_utf8_char(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return {b0, 1, 1};
  const Lead lead = lead_of(b0);
  if (lead.continuations == 0) return {-1, 1, 1};
  // Masks off the lead's length marker: 0x1F for two-byte, 0x0F for three-byte and 0x07 for
  // four-byte forms. Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  std::uint32_t cp = b0 & (0x3F >> lead.continuations);
  std::size_t next = at + 1;
  for (int k = 0; k < lead.continuations; ++k, ++next) {
    const unsigned char low = k == 0 ? lead.first_low : 0x80;
    const unsigned char high = k == 0 ? lead.first_high : 0xBF;
    // A failure reports in subpart how many bytes formed a valid start; for "\xE2\x82" at the end
    // of the text that is 2.
    if (next >= s.size()) return {-1, 1, next - at};
    const auto b = static_cast<unsigned char>(s[next]);
    if (b < low || b > high) return {-1, 1, next - at};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {static_cast<long>(cp), next - at, next - at};
}

void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Char c = decode_utf8_char(bytes, i);
    if (c.code_point < 0) return false;
    i += c.length;
  }
  return true;
}

std::string utf8_lossy_per_byte(std::string_view bytes) {
  // Valid input is copied whole, skipping the character-by-character rebuild.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char c = decode_utf8_char(bytes, at);
    if (c.code_point < 0) {
      append_utf8(kReplacement, out);
    } else {
      out.append(bytes.substr(at, c.length));
    }
    at += c.length;
  }
  return out;
}

std::string utf8_lossy_per_sequence(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char c = decode_utf8_char(bytes, at);
    if (c.code_point < 0) {
      append_utf8(kReplacement, out);  // the byte that broke the sequence starts the next one
    } else {
      out.append(bytes.substr(at, c.length));
    }
    // For a valid character subpart equals length. For "\xE2\x82A" it skips two bytes, emits one
    // U+FFFD and keeps the A, where the per-byte rule emits two.
    at += c.subpart;
  }
  return out;
}

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8_char(text, i);
    if (c.code_point < 0) return std::nullopt;
    i += c.length;
    const long cp = c.code_point;
    // Code points above U+FFFF become a surrogate pair: U+1F600 leaves v = 0xF600, giving D83D and
    // DE00.
    if (cp >= 0x10000) {
      const auto v = static_cast<std::uint32_t>(cp) - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::optional<std::string> utf16_to_utf8(std::u16string_view text) {
  return decode_utf16(text, UnpairedSurrogate::refuse);
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
  // The replace rule never returns nullopt, so the dereference always finds a value; the same
  // holds for the UTF-16LE version below.
  return *decode_utf16(text, UnpairedSurrogate::replace);
}

std::string utf16le_to_utf8_lossy(std::span<const std::uint8_t> bytes) {
  return *decode_utf16le(bytes, UnpairedSurrogate::replace);
}

std::optional<std::string> utf16le_to_utf8_strict(std::span<const std::uint8_t> bytes) {
  return decode_utf16le(bytes, UnpairedSurrogate::refuse);
}

std::optional<std::vector<std::uint8_t>> utf8_to_utf16le(std::string_view text,
                                                         NulTerminator terminator) {
  std::optional<std::u16string> units = utf8_to_utf16(text);
  if (!units) return std::nullopt;
  // The terminator is added as a UTF-16 unit, so it becomes two zero bytes.
  if (terminator == NulTerminator::append) *units += u'\0';
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units->size() * 2);
  for (const char16_t unit : *units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

std::filesystem::path path_from_utf8(std::string_view text) {
  // Building from char8_t units makes the path read the text as UTF-8 rather than in the narrow
  // system encoding; the bytes are not validated here.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
#ifdef _WIN32
  // Windows wide characters are 16-bit UTF-16 units, copied one by one into a u16string for the
  // shared decoder.
  const std::wstring& wide = path.native();
  return utf16_to_utf8_lossy(std::u16string(wide.begin(), wide.end()));
#else
  // On POSIX the native name is raw bytes, repaired byte by byte.
  return utf8_lossy_per_byte(path.native());
#endif
}

std::optional<std::string> path_to_utf8_strict(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& wide = path.native();
  return utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
#else
  if (!is_valid_utf8(path.native())) return std::nullopt;
  return path.native();
#endif
}

bool path_holds_control_character(const std::filesystem::path& path) {
  // In UTF-8 and UTF-16 alike, a unit below 0x20 is that control character and nothing else.
  for (const auto unit : path.native()) {
    // Where char is signed, a byte of 0x80 or more converts to a large value and is never counted.
    if (static_cast<std::uint32_t>(unit) < 0x20) return true;
  }
  return false;
}

}  // namespace zintrel
