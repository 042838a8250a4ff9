// The portable part of the file seam: waiting a while for a file's exclusive lock.
#include <thread>

#include "platform/files.h"

namespace zintrel::platform {

SysResult<bool> lock_exclusive_within(File& file, std::chrono::steady_clock::duration patience,
                                      std::chrono::steady_clock::duration retry) {
  auto taken = file.try_lock_exclusive();
  if (!taken.ok() || *taken) return taken;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(retry);
    taken = file.try_lock_exclusive();
    if (!taken.ok() || *taken) return taken;
  }
  return false;
}

}  // namespace zintrel::platform
