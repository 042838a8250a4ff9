// What every build's fresh memory shares: ownership moves, and the block goes with its owner.
#include "platform/fresh_memory.h"

#include <utility>

namespace zintrel::platform {

FreshMemory::FreshMemory(FreshMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FreshMemory& FreshMemory::operator=(FreshMemory&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

FreshMemory::~FreshMemory() { release(); }

}  // namespace zintrel::platform
