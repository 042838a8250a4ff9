// Unicode character classes the program's name rules use, from a table generated at build time
// from the Unicode Character Database, so that both builds classify alike.
#pragma once

#include <string_view>

namespace zintrel {

// The White_Space property (tab to carriage return, space, U+0085, no-break spaces, ...).
bool is_unicode_white_space(char32_t code_point);

// A letter or digit of any script: the Alphabetic property, or general category Nd, Nl or No.
bool is_unicode_alphanumeric(char32_t code_point);

// The text without White_Space characters at either end. Trimming stops at a byte that is not
// valid UTF-8.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace zintrel
