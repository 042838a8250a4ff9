/*
 * Reads the build number text with the shared unsigned decimal parser.
 */
#include "sysmon/windows_build.h"

#include "common/text.h"

namespace zintrel {

std::optional<std::uint32_t> parse_windows_build_number(std::string_view text) {
  return parse_decimal_u32(text);
}

}  // namespace zintrel
