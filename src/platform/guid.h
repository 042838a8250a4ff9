// The Windows GUID structure, shared by the seams that speak in GUIDs (power schemes and
// settings, trace providers).
#pragma once

#include <array>
#include <cstdint>

namespace zintrel::platform {

// A 32-bit, two 16-bit fields and eight bytes, as Windows lays them out.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace zintrel::platform
