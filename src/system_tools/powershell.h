// PowerShell as the program runs it: the system's PowerShell through the tool runner, with
// "-NoProfile", "-NonInteractive", "-Command" and the script, both outputs captured. Outside text
// goes into a script only as a single-quoted literal, and what a script prints for the program is
// one compact JSON value. Each caller reads the exit code and the two outputs by its own rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/result.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

// PowerShell's arguments for running `script`: no profile, no prompts. The one place they are
// made, so that they are never given twice.
std::vector<std::string> powershell_arguments(std::string_view script);

// The run's exit code and raw outputs, or the runner's error (tool not resolved, not started or
// not waited for).
[[nodiscard]] Result<ToolOutput> run_powershell_script(std::string_view script);

// Output bytes as text: decoded leniently (decode_tool_output) and trimmed of ASCII white space
// at both ends.
std::string powershell_text(std::string_view bytes);

// --- Quoting ---------------------------------------------------------------------------------
// PowerShell ends a single-quoted string at any of five quote characters (the ASCII apostrophe
// and U+2018, U+2019, U+201A, U+201B), and reads a quote character doubled as one, so every one
// of the five is doubled: whatever the text holds, it stays one literal and cannot add a command
// to the script.

// Whether the code point is one of the five quote characters.
bool is_powershell_single_quote(char32_t code_point);

// `text` (UTF-8) with each quote character doubled, for use between single quotes. Bytes that
// are not valid UTF-8 are kept as they are.
std::string escape_powershell_single_quotes(std::string_view text);

// `text` as a single-quoted PowerShell literal: "'" + the escaped text + "'".
std::string powershell_literal(std::string_view text);

// --- Reading a script's JSON -----------------------------------------------------------------
// Only the keys the program knows are looked at, and a list may come as an array or as a single
// object (as PowerShell prints a list of one).

// The first member named `key`, or nullptr when absent or when `object` is not an object.
const JsonValue* script_member(const JsonValue& object, std::string_view key);

// The elements of an array, the value itself when it is an object, else none.
std::vector<const JsonValue*> script_list(const JsonValue* value);

}  // namespace zintrel
