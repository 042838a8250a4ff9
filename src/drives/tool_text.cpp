/*
 * Decodes tool output leniently as UTF-8 and trims it, either whole or line by line.
 */
#include "drives/tool_text.h"

#include "common/lines.h"
#include "common/unicode_props.h"
#include "system_tools/tool_output.h"

namespace zintrel {

std::string trimmed_output(std::string_view bytes) {
  return std::string(trim_unicode_white_space(decode_utf8_lossy(bytes)));
}

std::optional<std::string> last_output_line(std::string_view bytes) {
  const std::string text = decode_utf8_lossy(bytes);
  std::optional<std::string> last;
  for (const std::string_view line : split_lines(text)) {
    const std::string_view trimmed = trim_unicode_white_space(line);
    // Each later non-blank line replaces the earlier one, so for "a\n  \nb\n\n" the result is "b".
    if (!trimmed.empty()) last = std::string(trimmed);
  }
  return last;
}

}  // namespace zintrel
