#include "platform/secure_random.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/posix/errno_error.h"

namespace zintrel::platform {

SysStatus fill_secure_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(errno_error(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace zintrel::platform
