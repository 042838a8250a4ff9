// Small text helpers. Names of Windows things compare ignoring ASCII case only.
#pragma once

#include <string>
#include <string_view>

namespace zintrel {

char ascii_to_lower(char c);
std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
std::string_view trim_ascii_whitespace(std::string_view text);

}  // namespace zintrel
