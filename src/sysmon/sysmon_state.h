// Shared state of the system-information collector, registered at start-up.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

namespace zintrel {

struct SysMonState {
  std::mutex mutex;
  std::chrono::steady_clock::time_point last_cpu_refresh;
};

// A new collector state whose last CPU refresh lies 200 ms in the past, so that the first
// reading does not wait for a full refresh interval.
std::shared_ptr<SysMonState> new_sysmon_state();

}  // namespace zintrel
