// rand_s draws from the system's cryptographic generator (RtlGenRandom) and needs no extra
// library; it must be asked for before the C library's header is read.
#define _CRT_RAND_S
#include <stdlib.h>

#include <algorithm>
#include <cstring>

#include "platform/secure_random.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {

SysStatus fill_secure_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    unsigned int word = 0;
    if (rand_s(&word) != 0) return Fail(windows_error(ERROR_GEN_FAILURE));
    const std::size_t take = std::min(sizeof word, out.size() - filled);
    std::memcpy(out.data() + filled, &word, take);
    filled += take;
  }
  return {};
}

}  // namespace zintrel::platform
