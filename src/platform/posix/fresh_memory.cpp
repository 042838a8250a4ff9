/*
 * Hands out private anonymous page mappings, which the system fills with zeros, and unmaps them on
 * release.
 */
#include "platform/fresh_memory.h"

#include <sys/mman.h>

#include <cerrno>

#include "platform/posix/errno_error.h"

namespace zintrel::platform {

SysResult<FreshMemory> FreshMemory::allocate(std::size_t bytes) {
  // mmap refuses a zero length, so the request is refused first with EINVAL (87).
  if (bytes == 0) return Fail(errno_error(EINVAL));
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return Fail(errno_error(errno));
  return FreshMemory(static_cast<std::uint8_t*>(pages), bytes);
}

// Clearing the pointer and size makes a second release do nothing.
void FreshMemory::release() {
  if (data_ == nullptr) return;
  ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace zintrel::platform
