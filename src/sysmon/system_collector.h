// The system-information collector: what the system monitor keeps between calls of the
// system-information seam. Its processor list and load base, memory figures and process table
// change only when one of its refreshes runs, so that a reading and the refresh it comes from
// can be told apart.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_info.h"

namespace zintrel {

// One entry of the process table.
struct CollectedProcess {
  // The image name as Windows lists it; for a process listed without one, "Idle" (id 0),
  // "System" (id 4) or "<no name> Process " and the id.
  std::string name;
  std::uint64_t memory_bytes = 0;       // working set, as of the last table refresh
  std::optional<std::string> exe_path;  // the executable's Windows path, where it could be had
  std::uint64_t start_time = 0;         // seconds since 1970; 0 when unknown
};

class SystemCollector {
 public:
  // An empty collector over `source`, which must outlive it.
  explicit SystemCollector(platform::SystemInfo& source = platform::system_info());

  // Reads the logical processors' brand texts and the processor times; the load becomes the
  // busy share of the time since the previous refresh (0 at the first one).
  void refresh_cpu();
  void refresh_memory();
  // Reads Windows' list of all processes: new ones are added, listed ones updated and, with
  // `drop_ended`, those no longer listed removed. Gives how many processes the list held.
  std::size_t refresh_processes(bool drop_ended);

  const std::vector<std::string>& processor_brands() const { return brands_; }
  // Percent over all logical processors, 0 to 100.
  float cpu_usage() const { return cpu_usage_; }
  std::optional<std::uint64_t> physical_core_count() { return source_->physical_core_count(); }
  std::uint64_t total_memory() const { return memory_.total_bytes; }
  std::uint64_t available_memory() const { return memory_.available_bytes; }
  // Total minus available, 0 rather than wrapped when more is available than the total.
  std::uint64_t used_memory() const {
    return memory_.total_bytes > memory_.available_bytes
               ? memory_.total_bytes - memory_.available_bytes
               : 0;
  }
  // Keyed by process id.
  const std::map<std::uint32_t, CollectedProcess>& processes() const { return processes_; }
  platform::SystemInfo& source() { return *source_; }

 private:
  platform::SystemInfo* source_;
  std::vector<std::string> brands_;
  std::optional<platform::ProcessorTimes> cpu_base_;
  float cpu_usage_ = 0;
  platform::PhysicalMemory memory_;
  std::map<std::uint32_t, CollectedProcess> processes_;
};

// The table name of a listed process (see CollectedProcess::name).
std::string process_table_name(const platform::ListedProcess& process);

}  // namespace zintrel
