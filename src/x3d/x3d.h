// The processor's core dies and the affinity of running processes to them: which die carries
// the largest level-3 cache, the busiest processes with their affinity, and pinning one process
// to one die or giving it every processor back. Pinning and resetting are audited; nothing is
// kept, so a pin ends with its process.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "platform/system_info.h"

namespace zintrel {

// One die: the logical processors that share one level-3 cache.
struct CcdInfo {
  std::uint64_t index = 0;  // position among group 0's level-3 caches, from 0
  std::uint64_t mask = 0;   // affinity mask of its logical processors
  std::uint32_t logical_count = 0;
  std::uint32_t l3_bytes = 0;

  friend bool operator==(const CcdInfo&, const CcdInfo&) = default;
};

enum class X3dStatus { ready, single_die, uniform_cache, unavailable };

struct X3dReport {
  std::string cpu;  // "Unknown processor" when it cannot be read
  std::vector<CcdInfo> ccds;
  std::optional<std::uint64_t> vcache_ccd;  // only when ready
  X3dStatus status = X3dStatus::unavailable;
};

struct X3dProcess {
  std::uint32_t pid = 0;
  std::string name;
  float cpu_pct = 0;  // percent of one logical processor
  std::uint64_t memory_bytes = 0;
  std::optional<std::uint64_t> affinity;  // none when it cannot be opened or read
};

// How long the processor-name query may run. A PowerShell still going then is ended and counts
// as one that did not start, so that a hung one holds no worker for good.
inline constexpr std::chrono::milliseconds kProcessorNameLimit{30000};

// The limit read_processor_name gives PowerShell: kProcessorNameLimit unless changed. Tests
// shorten it; it holds for the whole process.
std::chrono::milliseconds processor_name_limit();
void set_processor_name_limit(std::chrono::milliseconds limit);

// The processor's name as the system reports it through PowerShell, trimmed; "Unknown
// processor" when PowerShell cannot be started, does not finish within processor_name_limit()
// or prints nothing.
std::string read_processor_name();

// The dies in a buffer of cache records (platform/system_info.h): the level-3 caches of group 0
// in record order. The walk stops at a record Size of 0 or at a record running past the end.
std::vector<CcdInfo> ccds_of_records(std::span<const std::uint8_t> records);

// The dies of this PC; none when the system gives no cache records.
std::vector<CcdInfo> detect_ccds(platform::SystemInfo& source = platform::system_info());

// The status and V-Cache die of `ccds`.
X3dReport classify_ccds(std::string cpu, std::vector<CcdInfo> ccds);

// The processor name and its dies, read afresh.
X3dReport x3d_report();

// The busiest processes other than this one with working sets above 64 MiB, from two samples
// 300 ms apart: by CPU use, then memory, both descending, at most 20.
std::vector<X3dProcess> x3d_processes(platform::SystemInfo& source = platform::system_info());

// The process's affinity mask; none when it cannot be opened for querying or the query fails.
std::optional<std::uint64_t> process_affinity_mask(std::uint32_t pid);
[[nodiscard]] Status set_process_affinity(std::uint32_t pid, std::uint64_t mask);
// Gives the process the system affinity mask Windows reports for this program's process.
[[nodiscard]] Status reset_process_affinity(std::uint32_t pid);

// Pins the process to the die whose mask is exactly `mask`, checked against a report read now;
// a change tried is audited as "x3d-aligned".
[[nodiscard]] Status x3d_align(std::uint32_t pid, std::uint64_t mask);
// reset_process_affinity, audited as "x3d-reset".
[[nodiscard]] Status x3d_reset(std::uint32_t pid);

Json serialize_x3d_report(const X3dReport& report);
Json serialize_x3d_processes(const std::vector<X3dProcess>& processes);

}  // namespace zintrel
