/*
 * Answers Unicode property questions by binary search over the generated code-point ranges. Also
 * trims White_Space from both ends of UTF-8 text, decoding forward at the start and stepping back
 * to character starts at the end.
 */
#include "common/unicode_props.h"

#include <algorithm>
#include <iterator>

#include "common/utf.h"

namespace zintrel {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "unicode_props_table.inc"

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t code_point) {
  // upper_bound finds the first range that starts past the code point; with ranges sorted by
  // first, only the range before it can contain the code point.
  const auto it = std::upper_bound(
      std::begin(ranges), std::end(ranges), code_point,
      [](char32_t wanted, const CodeRange& range) { return wanted < range.first; });
  return it != std::begin(ranges) && code_point <= std::prev(it)->last;
}

bool white_space_at(std::string_view text, std::size_t at, std::size_t& length) {
  const Utf8Char decoded = decode_utf8_char(text, at);
  length = decoded.length;
  return decoded.code_point >= 0 &&
         is_unicode_white_space(static_cast<char32_t>(decoded.code_point));
}

// The start of the UTF-8 character that ends just before byte `end`.
std::size_t start_of_char_before(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  return start;
}

}  // namespace

bool is_unicode_white_space(char32_t code_point) {
  return in_ranges(kWhiteSpaceRanges, code_point);
}

bool is_unicode_alphanumeric(char32_t code_point) {
  return in_ranges(kAlphanumericRanges, code_point);
}

std::string_view trim_unicode_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t length = 0;
  while (begin < text.size() && white_space_at(text, begin, length)) begin += length;
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = start_of_char_before(text, end);
    // The start + length check catches a stray continuation byte or a truncated sequence whose
    // decoded character does not end at end, and trimming stops there. Example: "a\xC2\xA0" steps
    // back from 3 to 1, decodes U+00A0 of length 2 and trims to "a".
    if (!white_space_at(text, start, length) || start + length != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace zintrel
