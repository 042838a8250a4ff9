// What the front end's serving tests share: the origin they serve under and a body as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zintrel::host {

inline constexpr std::string_view kOrigin = "http://127.0.0.1:5555";

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace zintrel::host
