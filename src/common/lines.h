// The program's one rule for counting the lines of its JSON-lines files.
#pragma once

#include <string_view>
#include <vector>

namespace zintrel {

// Splits at LF. A CR right before an LF belongs to the line ending; a last line without a final
// LF counts; an empty text has no lines; an empty line in the middle counts.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace zintrel
