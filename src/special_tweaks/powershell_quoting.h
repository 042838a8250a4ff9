// Putting outside text into a PowerShell script. PowerShell ends a single-quoted string at any of
// five quote characters (the ASCII apostrophe and U+2018, U+2019, U+201A, U+201B), and reads a
// quote character doubled as one, so every one of the five is doubled: whatever the text holds,
// it stays one literal and cannot add a command to the script.
#pragma once

#include <string>
#include <string_view>

namespace zintrel {

// Whether the code point is one of the five quote characters.
bool is_powershell_single_quote(char32_t code_point);

// `text` (UTF-8) with each quote character doubled, for use between single quotes. Bytes that
// are not valid UTF-8 are kept as they are.
std::string escape_powershell_single_quotes(std::string_view text);

// `text` as a single-quoted PowerShell literal: "'" + the escaped text + "'".
std::string powershell_literal(std::string_view text);

}  // namespace zintrel
