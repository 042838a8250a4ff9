// The portable part of the file seam: waiting a while for a file's exclusive lock.
#include <thread>

#include "platform/files.h"

namespace zintrel::platform {

SysResult<bool> lock_exclusive_within(File& file, std::chrono::steady_clock::duration patience,
                                      std::chrono::steady_clock::duration retry) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  for (;;) {
    auto taken = file.try_lock_exclusive();
    if (!taken.ok() || *taken) return taken;
    const auto now = std::chrono::steady_clock::now();
    if (!deadline) deadline = now + patience;
    if (now >= *deadline) return false;
    std::this_thread::sleep_for(retry);
  }
}

}  // namespace zintrel::platform
