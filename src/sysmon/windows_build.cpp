#include "sysmon/windows_build.h"

#include <charconv>

namespace zintrel {

std::optional<std::uint32_t> parse_windows_build_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // from_chars would take a second sign or stop early; only digits count.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zintrel
