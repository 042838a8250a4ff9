// Memory seam: a block of fresh pages straight from the system, which hands them over
// zero-filled, so that touching them measures what the system does for a new page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/system_error.h"

namespace zintrel::platform {

// Pages obtained from the system and given back when the object goes. Move-only.
class FreshMemory {
 public:
  FreshMemory() = default;
  FreshMemory(FreshMemory&& other) noexcept;
  FreshMemory& operator=(FreshMemory&& other) noexcept;
  FreshMemory(const FreshMemory&) = delete;
  FreshMemory& operator=(const FreshMemory&) = delete;
  ~FreshMemory();

  // Reserves and commits `bytes` (VirtualAlloc; an anonymous private mapping on POSIX). The
  // system's error when it cannot.
  [[nodiscard]] static SysResult<FreshMemory> allocate(std::size_t bytes);

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Gives the pages back now; the object is empty afterwards.
  void release();

 private:
  FreshMemory(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zintrel::platform
