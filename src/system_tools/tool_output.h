// Text from what a system tool printed. Windows tools print in the console's code page, in
// UTF-16 (PowerShell, some with /unicode options) or in UTF-8; the callers look for ASCII
// markers in it, so the decoding is lenient rather than exact.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zintrel {

// Drops every 0 byte (which turns UTF-16LE ASCII into ASCII), then decodes UTF-8 with
// utf8_lossy_per_sequence (common/utf.h): each invalid sequence, as Unicode counts them,
// becomes U+FFFD. Never fails.
std::string decode_tool_output(std::string_view bytes);

// --- Short answers ----------------------------------------------------------------------------
// A tool's confirmation or error text, read from its output bytes. These keep the zeros (they
// read tools that print UTF-8 or the console's code page) and decode with
// utf8_lossy_per_sequence.

// The decoded bytes trimmed of Unicode white space at both ends.
std::string trimmed_output(std::string_view bytes);

// The same, trimmed of ASCII white space only (space, tab, CR, LF, FF, VT).
std::string ascii_trimmed_output(std::string_view bytes);

// The last line of the decoded output that is not empty once trimmed of Unicode white space,
// trimmed; lines end at line feeds, a carriage return before one belonging to the ending.
// nullopt when there is none.
std::optional<std::string> last_output_line(std::string_view bytes);

}  // namespace zintrel
