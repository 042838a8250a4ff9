#include "system_tools/tool_output.h"

#include <cstddef>

#include "common/lines.h"
#include "common/text.h"
#include "common/unicode_props.h"

namespace zintrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many continuation bytes follow `lead`, and the range the first of them must be in (which
// rules out overlong forms, surrogates and code points above U+10FFFF); -1 for a byte that
// never starts a sequence.
struct Lead {
  int continuations;
  unsigned char first_low;
  unsigned char first_high;
};

Lead lead_of(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

}  // namespace

std::string decode_tool_output(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (c != '\0') text += c;
  }
  return decode_utf8_lossy(text);
}

std::string decode_utf8_lossy(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      decoded += static_cast<char>(lead);
      ++i;
      continue;
    }
    const Lead expected = lead_of(lead);
    std::size_t end = i + 1;
    bool complete = expected.continuations > 0;
    for (int k = 0; complete && k < expected.continuations; ++k, ++end) {
      const unsigned char low = k == 0 ? expected.first_low : 0x80;
      const unsigned char high = k == 0 ? expected.first_high : 0xBF;
      if (end >= text.size() || static_cast<unsigned char>(text[end]) < low ||
          static_cast<unsigned char>(text[end]) > high) {
        complete = false;
        break;
      }
    }
    if (complete) {
      decoded.append(text, i, end - i);
    } else {
      decoded += kReplacement;  // the byte that broke the sequence starts the next one
    }
    i = end;
  }
  return decoded;
}

std::string trimmed_output(std::string_view bytes) {
  return std::string(trim_unicode_white_space(decode_utf8_lossy(bytes)));
}

std::string ascii_trimmed_output(std::string_view bytes) {
  return std::string(trim_ascii_whitespace(decode_utf8_lossy(bytes)));
}

std::optional<std::string> last_output_line(std::string_view bytes) {
  const std::string text = decode_utf8_lossy(bytes);
  std::optional<std::string> last;
  for (const std::string_view line : split_lines(text)) {
    const std::string_view trimmed = trim_unicode_white_space(line);
    if (!trimmed.empty()) last = std::string(trimmed);
  }
  return last;
}

}  // namespace zintrel
