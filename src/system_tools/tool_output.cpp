/*
 * Turns raw tool bytes into UTF-8 text by lossy decoding, then trims it or picks a line for short
 * answers; only decode_tool_output drops zero bytes first.
 */
#include "system_tools/tool_output.h"

#include "common/lines.h"
#include "common/text.h"
#include "common/unicode_props.h"
#include "common/utf.h"

namespace zintrel {

std::string decode_tool_output(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (c != '\0') text += c;
  }
  return utf8_lossy_per_sequence(text);
}

std::string trimmed_output(std::string_view bytes) {
  return std::string(trim_unicode_white_space(utf8_lossy_per_sequence(bytes)));
}

std::string ascii_trimmed_output(std::string_view bytes) {
  return std::string(trim_ascii_whitespace(utf8_lossy_per_sequence(bytes)));
}

// Example: "a\r\n  \n b \n" gives "b"; output holding only blank lines gives nullopt.
std::optional<std::string> last_output_line(std::string_view bytes) {
  const std::string text = utf8_lossy_per_sequence(bytes);
  std::optional<std::string> last;
  for (const std::string_view line : split_lines(text)) {
    const std::string_view trimmed = trim_unicode_white_space(line);
    if (!trimmed.empty()) last = std::string(trimmed);
  }
  return last;
}

}  // namespace zintrel
