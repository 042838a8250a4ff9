// Text from what a system tool printed. Windows tools print in the console's code page, in
// UTF-16 (PowerShell, some with /unicode options) or in UTF-8; the callers look for ASCII
// markers in it, so the decoding is lenient rather than exact.
#pragma once

#include <string>
#include <string_view>

namespace zintrel {

// Drops every 0 byte (which turns UTF-16LE ASCII into ASCII), then decodes UTF-8, each invalid
// sequence (as Unicode counts them: a maximal valid prefix, or else one byte) becoming U+FFFD.
// Never fails.
std::string decode_tool_output(std::string_view bytes);

// The UTF-8 decoding of decode_tool_output alone: every byte kept, zeros too.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace zintrel
