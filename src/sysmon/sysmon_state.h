// The system monitor's shared state: the one collector the monitor keeps between calls and the
// processor load taken at its last refresh, behind one lock that a fault poisons. Start-up
// registers it; system_stats, top_memory_processes, clean_ram, the health score and the overlay's
// snapshot share it.
#pragma once

#include <chrono>
#include <memory>

#include "common/poisonable_lock.h"
#include "platform/system_info.h"
#include "sysmon/system_collector.h"

namespace zintrel {

// What the lock guards.
struct SysMon {
  explicit SysMon(platform::SystemInfo& source) : collector(source) {}
  SysMon() : SysMon(platform::system_info()) {}

  SystemCollector collector;
  std::chrono::steady_clock::time_point last_cpu_refresh;
  float cached_cpu_usage = 0;
};

struct SysMonState {
  explicit SysMonState(SysMon value) : guarded(std::move(value)) {}
  PoisonableLock<SysMon> guarded;
};

// The processor load is refreshed at most this often, for all callers together, so that it is
// always measured over at least this long.
inline constexpr std::chrono::milliseconds kCpuRefreshInterval{200};

// A collector over `source` with its processor load refreshed once (so that the next refresh
// has a base), the last refresh dated 200 ms back so that the first reading takes a new sample,
// and a cached load of 0.
std::shared_ptr<SysMonState> new_sysmon_state(
    platform::SystemInfo& source = platform::system_info());

// The processor-load rule, for a caller that holds the lock: refreshes the load when at least
// 200 ms have passed since the last refresh, else repeats the cached figure.
float current_cpu_usage(SysMon& locked);

}  // namespace zintrel
