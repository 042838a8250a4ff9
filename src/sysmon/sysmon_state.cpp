/*
 * Builds the shared monitor state with a primed processor-load base, and lets every lock holder
 * share one load measurement per kCpuRefreshInterval.
 */
#include "sysmon/sysmon_state.h"

namespace zintrel {

std::shared_ptr<SysMonState> new_sysmon_state(platform::SystemInfo& source) {
  SysMon value(source);
  value.collector.refresh_cpu();
  value.last_cpu_refresh = std::chrono::steady_clock::now() - kCpuRefreshInterval;
  return std::make_shared<SysMonState>(std::move(value));
}

float current_cpu_usage(SysMon& locked) {
  const auto now = std::chrono::steady_clock::now();
  if (now - locked.last_cpu_refresh >= kCpuRefreshInterval) {
    locked.collector.refresh_cpu();
    locked.cached_cpu_usage = locked.collector.cpu_usage();
    locked.last_cpu_refresh = now;
  }
  return locked.cached_cpu_usage;
}

}  // namespace zintrel
