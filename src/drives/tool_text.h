// Reading the short answers of the drive tools (defrag /O, ipconfig, PowerShell) from their
// output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zintrel {

// The output bytes decoded as UTF-8 (invalid sequences become U+FFFD) and trimmed of Unicode
// white space at both ends.
std::string trimmed_output(std::string_view bytes);

// The last line of the decoded output that is not empty once trimmed, trimmed; lines end at line
// feeds, a carriage return before one belonging to the ending. nullopt when there is none.
std::optional<std::string> last_output_line(std::string_view bytes);

}  // namespace zintrel
