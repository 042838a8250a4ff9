/*
 * Cuts a text into views of its lines without copying them, so the views point into the caller's
 * text, which must outlive them.
 */
#include "common/lines.h"

namespace zintrel {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool terminated = end != std::string_view::npos;
    if (!terminated) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A CR is dropped only before an LF, so a last line "a\r" without a final LF keeps its CR.
    if (terminated && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace zintrel
