// Writing a fault's description without allocating, for the fatal-fault handlers of both halves:
// they run where the heap may be what broke, or inside a signal handler. Each writer appends
// what fits before `end` and returns where the text now ends.
#pragma once

#include <cstdint>

namespace zintrel::platform::fault_text {

inline char* append(char* out, const char* end, const char* text) {
  while (*text != '\0' && out < end) *out++ = *text++;
  return out;
}

inline char* append_decimal(char* out, const char* end, std::uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0 && out < end) *out++ = digits[--count];
  return out;
}

// Eight upper-case hexadecimal digits, leading zeros kept: how Windows writes exception codes.
inline char* append_hex8(char* out, const char* end, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0 && out < end; shift -= 4)
    *out++ = kDigits[(value >> shift) & 0xF];
  return out;
}

}  // namespace zintrel::platform::fault_text
