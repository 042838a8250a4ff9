// Full Unicode lower-casing (UnicodeData plus the unconditional mappings of SpecialCasing), from
// a table generated at build time, so that both builds lower-case alike.
#pragma once

#include <string>
#include <string_view>

namespace zintrel {

// Lower-cases UTF-8 text. A character may map to several (U+0130 becomes "i" and U+0307), so the
// result can be longer. Bytes that are not valid UTF-8 are copied unchanged.
std::string to_lower_full(std::string_view text);

}  // namespace zintrel
