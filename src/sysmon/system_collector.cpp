/*
 * Turns cumulative processor times from the system-information source into loads: the whole-system
 * percentage is taken against a stored base sample, and per-process percentages against each
 * process's previously stored time and the system total at the last table refresh. Each refresh
 * moves its own base forward, so two calls to the same refresh always measure the interval between
 * them.
 */
#include "sysmon/system_collector.h"

#include <set>

namespace zintrel {

SystemCollector::SystemCollector(platform::SystemInfo& source) : source_(&source) {}

void SystemCollector::refresh_cpu() {
  brands_ = source_->processor_brands();
  const std::optional<platform::ProcessorTimes> now = source_->processor_times();
  if (!now) return;
  // A sample is used only when total time grew and idle time did not fall; otherwise the previous
  // load stands, but the base still moves to this sample.
  if (cpu_base_ && now->total > cpu_base_->total && now->idle >= cpu_base_->idle) {
    const double total = static_cast<double>(now->total - cpu_base_->total);
    const double idle = static_cast<double>(now->idle - cpu_base_->idle);
    // Example: 1000 ticks gained with 250 of them idle gives (1000 - 250) / 1000 * 100 = 75%.
    const double busy = idle >= total ? 0.0 : (total - idle) / total * 100.0;
    cpu_usage_ = static_cast<float>(busy);
  }
  cpu_base_ = now;
}

void SystemCollector::refresh_memory() { memory_ = source_->physical_memory(); }

std::size_t SystemCollector::refresh_processes(bool drop_ended) {
  std::set<std::uint32_t> listed;
  const std::optional<platform::ProcessorTimes> times = source_->processor_times();
  const std::vector<platform::ListedProcess> processes = source_->list_processes();
  // The whole system's time gained, summed over the logical processors; a process's share of it
  // times their count is its use of one processor.
  double gained = 0;
  if (times && processes_total_ && times->total > *processes_total_) {
    gained = static_cast<double>(times->total - *processes_total_);
  }
  const double logical = static_cast<double>(source_->processor_brands().size());
  for (const platform::ListedProcess& process : processes) {
    listed.insert(process.id);
    const bool known = processes_.contains(process.id);
    CollectedProcess& entry = processes_[process.id];
    entry.cpu_pct = 0;
    // Example: with 8 logical processors, 400 system ticks gained and 50 gained by the process, 50
    // / 400 * 100 * 8 = 100%, one full processor. A process seen for the first time shows 0%.
    if (known && gained > 0 && process.cpu_time >= entry.cpu_time) {
      entry.cpu_pct = static_cast<float>(static_cast<double>(process.cpu_time - entry.cpu_time) /
                                         gained * 100.0 * logical);
    }
    entry.cpu_time = process.cpu_time;
    entry.name = process_table_name(process);
    entry.memory_bytes = process.working_set_bytes;
    entry.exe_path = process.image_path;
    entry.start_time = process.start_time;
  }
  // The stored total advances only when it was read, so after a failed read the next delta spans
  // both intervals.
  if (times) processes_total_ = times->total;
  if (drop_ended) {
    std::erase_if(processes_, [&](const auto& entry) { return !listed.contains(entry.first); });
  }
  return processes.size();
}

std::string process_table_name(const platform::ListedProcess& process) {
  if (process.image_name) return *process.image_name;
  if (process.id == 0) return "Idle";
  if (process.id == 4) return "System";
  return "<no name> Process " + std::to_string(process.id);
}

}  // namespace zintrel
