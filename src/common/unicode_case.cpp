#include "common/unicode_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace zintrel {
namespace {

// Code points first + k * stride, up to last, map to themselves + delta.
struct LowerRange {
  char32_t first;
  char32_t last;
  std::uint32_t stride;
  std::int32_t delta;
};

// A code point whose lower case is several code points, as UTF-8.
struct LowerSpecial {
  char32_t from;
  const char* to;
};

#include "unicode_case_table.inc"

// One decoded character: its code point, or -1 for a byte that does not start a valid UTF-8
// sequence (overlong forms, surrogates and values past U+10FFFF included).
struct Decoded {
  long code_point;
  std::size_t length;
};

Decoded decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t cp;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {-1, 1};
  }
  if (at + length > text.size()) return {-1, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {-1, 1};
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1, 1};
  return {static_cast<long>(cp), length};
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

const LowerSpecial* find_special(char32_t cp) {
  const auto it = std::lower_bound(std::begin(kLowerSpecial), std::end(kLowerSpecial), cp,
                                   [](const LowerSpecial& e, char32_t c) { return e.from < c; });
  return it != std::end(kLowerSpecial) && it->from == cp ? it : nullptr;
}

// The one-character lower case of `cp`; `cp` itself when it has none.
char32_t simple_lower(char32_t cp) {
  // The last run starting at or before cp is the only one that can hold it.
  const auto after = std::upper_bound(std::begin(kLowerRanges), std::end(kLowerRanges), cp,
                                      [](char32_t c, const LowerRange& r) { return c < r.first; });
  if (after == std::begin(kLowerRanges)) return cp;
  const LowerRange& range = *std::prev(after);
  if (cp > range.last || (cp - range.first) % range.stride != 0) return cp;
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + range.delta);
}

}  // namespace

std::string to_lower_full(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      ++at;
      continue;
    }
    const Decoded decoded = decode(text, at);
    const std::string_view original = text.substr(at, decoded.length);
    at += decoded.length;
    if (decoded.code_point < 0) {
      out += original;
      continue;
    }
    const auto cp = static_cast<char32_t>(decoded.code_point);
    if (const LowerSpecial* special = find_special(cp)) {
      out += special->to;
      continue;
    }
    const char32_t lower = simple_lower(cp);
    if (lower == cp) {
      out += original;
    } else {
      append_utf8(lower, out);
    }
  }
  return out;
}

}  // namespace zintrel
