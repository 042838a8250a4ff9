// Bytes as lower-case hex, for test programs and tests that compare texts holding line breaks.
#pragma once

#include <string>
#include <string_view>

namespace zintrel::testing {

inline std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

}  // namespace zintrel::testing
