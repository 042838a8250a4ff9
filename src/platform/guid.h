// The Windows GUID structure, shared by the seams that speak in GUIDs (power schemes and
// settings, trace providers).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace zintrel::platform {

// A 32-bit, two 16-bit fields and eight bytes, as Windows lays them out.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  // The eight bytes compared as one word: a trace reader compares the provider of every event.
  friend bool operator==(const Guid& a, const Guid& b) {
    std::uint64_t a4 = 0;
    std::uint64_t b4 = 0;
    std::memcpy(&a4, a.data4.data(), sizeof(a4));
    std::memcpy(&b4, b.data4.data(), sizeof(b4));
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && a4 == b4;
  }
};

}  // namespace zintrel::platform
