#include "common/unicode_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "common/utf.h"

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
    const Utf8Char decoded = decode_utf8_char(text, at);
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
