// The live figures of this PC, the ranking of process names by memory and the working-set trim,
// all on the shared SysMonState. Nothing here is written to disk or audited.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "platform/disk_volumes.h"
#include "platform/registry.h"
#include "sysmon/sysmon_state.h"
#include "sysmon/system_collector.h"

namespace zintrel {

// The answer of every call on a poisoned SysMonState.
inline constexpr std::string_view kSysMonUnavailable = "system monitor state is unavailable";

struct SystemStats {
  float cpu_usage = 0;
  std::string cpu_name;  // "CPU" when no processor is listed
  std::uint64_t cpu_cores = 0;
  std::uint64_t ram_used = 0;
  std::uint64_t ram_total = 0;
  std::uint64_t disk_used = 0;  // of the system drive; 0 with disk_total when none matched
  std::uint64_t disk_total = 0;
  std::string os_name;
  std::uint64_t uptime_secs = 0;
  friend bool operator==(const SystemStats&, const SystemStats&) = default;
};

struct ProcessMemoryUsage {
  std::string name;
  std::uint64_t mem_bytes = 0;
  friend bool operator==(const ProcessMemoryUsage&, const ProcessMemoryUsage&) = default;
};

struct RamCleanResult {
  std::uint64_t freed_bytes = 0;  // 0 when memory in use did not drop
  std::uint32_t trimmed_processes = 0;
  std::uint32_t skipped_processes = 0;
  std::uint64_t ram_used_before = 0;
  std::uint64_t ram_used_after = 0;
  std::uint64_t ram_total = 0;
  friend bool operator==(const RamCleanResult&, const RamCleanResult&) = default;
};

// One sample, for a caller that holds the lock (the health score): the processor-load rule,
// fresh memory figures, the disks listed afresh (`disks`, the disk-volume seam by default), the
// product name from `registry`.
SystemStats system_stats(
    SysMon& locked, platform::Registry& registry = platform::system_registry(),
    std::vector<platform::DiskVolume> (*disks)() = platform::list_disk_volumes);

// The commands' forms: each takes the lock for its whole run, kSysMonUnavailable when poisoned.
[[nodiscard]] Result<SystemStats> system_stats(SysMonState& state);
// At most 8 rows, largest sum first; one row per exact (case-sensitive) name; a process with an
// empty name adds to none.
[[nodiscard]] Result<std::vector<ProcessMemoryUsage>> top_memory_processes(SysMonState& state);
// trim_working_sets on the shared collector.
[[nodiscard]] Result<RamCleanResult> clean_ram(SysMonState& state);

// Empties the working set of every process in the collector's table after refreshing it; the
// idle (0) and System (4) processes are skipped untried. Never fails.
RamCleanResult trim_working_sets(SystemCollector& collector);

// The product name of the running Windows: "ProductName" with "Windows 10 " read as
// "Windows 11 " from build 22000 on, "Windows" when it cannot be read.
std::string windows_product_name(platform::Registry& registry);

Json serialize_system_stats(const SystemStats& stats);
Json serialize_process_memory_usage(const ProcessMemoryUsage& row);
Json serialize_ram_clean_result(const RamCleanResult& result);

}  // namespace zintrel
