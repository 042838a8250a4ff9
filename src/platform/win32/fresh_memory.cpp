/*
 * Allocates committed read-write pages and owns them until release, which frees them back to the
 * system; a zero-byte request fails before any allocation.
 */
#include "platform/fresh_memory.h"

#include "platform/win32/win32_support.h"

namespace zintrel::platform {

SysResult<FreshMemory> FreshMemory::allocate(std::size_t bytes) {
  if (bytes == 0) return Fail(windows_error(ERROR_INVALID_PARAMETER));
  void* pages = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) return Fail(win32::last_error());
  return FreshMemory(static_cast<std::uint8_t*>(pages), bytes);
}

void FreshMemory::release() {
  if (data_ == nullptr) return;
  ::VirtualFree(data_, 0, MEM_RELEASE);
  // Clearing both fields makes a second release, or a release after a failed allocation, return
  // early.
  data_ = nullptr;
  size_ = 0;
}

}  // namespace zintrel::platform
