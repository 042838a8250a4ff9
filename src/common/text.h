// Small text helpers. Names of Windows things compare ignoring ASCII case only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zintrel {

char ascii_to_lower(char c);
std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
std::string_view trim_ascii_whitespace(std::string_view text);

// `text` as XML character data or an attribute value: the five characters XML reserves as
// entities, everything else as it is.
std::string escape_xml(std::string_view text);

// An unsigned 32-bit decimal: an optional leading "+", then digits only. A lone sign, any other
// character (white space included), an empty text or overflow gives nullopt.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace zintrel
