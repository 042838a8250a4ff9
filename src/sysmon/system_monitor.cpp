/*
 * Serves the monitor's commands on the shared SysMonState: a snapshot of load, memory,
 * system-drive space, product name and uptime; the eight process names using the most memory; and
 * a pass that empties process working sets. Each command form takes the lock for its whole run,
 * refreshes the collector parts it needs and reads from them. A poisoned lock answers
 * kSysMonUnavailable.
 */
#include "sysmon/system_monitor.h"

#include <algorithm>
#include <utility>

#include "common/json.h"
#include "common/text.h"
#include "platform/environment.h"
#include "registry/registry_reading.h"
#include "sysmon/windows_build.h"

namespace zintrel {
namespace {

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::size_t kTopRows = 8;

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// scanned again.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::uint64_t used_of(std::uint64_t total, std::uint64_t available) {
  return total > available ? total - available : 0;
}

}  // namespace

std::string windows_product_name(platform::Registry& registry) {
  auto key = registry.open_key(platform::RegistryHive::local_machine, kCurrentVersionKey,
                               platform::RegistryAccess::read);
  if (!key.ok()) return "Windows";
  std::optional<std::string> name = read_registry_text(**key, "ProductName");
  if (!name) return "Windows";
  const std::optional<std::string> build = read_registry_text(**key, "CurrentBuildNumber");
  const std::optional<std::uint32_t> number =
      build ? parse_windows_build_number(*build) : std::nullopt;
  // Only the "Windows 10 " prefix, with its trailing space, is rewritten, and only when the build
  // number parses; an unreadable build keeps the registry's name.
  if (number && *number >= kFirstWindows11Build) replace_all(*name, "Windows 10 ", "Windows 11 ");
  return *name;
}

SystemStats system_stats(SysMon& locked, platform::Registry& registry,
                         std::vector<platform::DiskVolume> (*disks)()) {
  SystemStats stats;
  stats.cpu_usage = current_cpu_usage(locked);
  SystemCollector& collector = locked.collector;
  collector.refresh_memory();
  // The brand texts come from the last refresh_cpu, which current_cpu_usage may have skipped
  // within the interval; their count also serves as the core count below.
  const std::vector<std::string>& brands = collector.processor_brands();
  stats.cpu_name = brands.empty() ? "CPU" : std::string(trim_ascii_whitespace(brands.front()));

  std::string system_drive = platform::get_env("SystemDrive").value_or("C:");
  for (const platform::DiskVolume& disk : disks()) {
    // A prefix match: with SystemDrive "C:", the first volume whose mount point begins with "C:"
    // supplies the disk figures, and if none matches both figures stay 0.
    if (!disk.mount_point.starts_with(system_drive)) continue;
    stats.disk_total = disk.total_bytes;
    stats.disk_used = used_of(disk.total_bytes, disk.free_bytes);
    break;
  }
  stats.cpu_cores = brands.size();
  stats.ram_total = collector.total_memory();
  stats.ram_used = collector.used_memory();
  stats.os_name = windows_product_name(registry);
  // Integer division: a tick count of 5999 ms reports 5 seconds.
  stats.uptime_secs = collector.source().tick_count_ms() / 1000;
  return stats;
}

Result<SystemStats> system_stats(SysMonState& state) {
  auto locked = state.guarded.lock();
  if (!locked) return Fail(std::string(kSysMonUnavailable));
  return system_stats(**locked);
}

Result<std::vector<ProcessMemoryUsage>> top_memory_processes(SysMonState& state) {
  auto locked = state.guarded.lock();
  if (!locked) return Fail(std::string(kSysMonUnavailable));
  SystemCollector& collector = (*locked)->collector;
  collector.refresh_processes(/*drop_ended=*/true);
  // Sums in the order their names first appear in the table, so equal sums keep that order.
  std::vector<ProcessMemoryUsage> rows;
  // The map iterates by ascending id, so names are first met in id order and ties in the sort
  // below keep that order.
  for (const auto& [id, process] : collector.processes()) {
    if (process.name.empty()) continue;
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const ProcessMemoryUsage& r) { return r.name == process.name; });
    if (row == rows.end()) {
      rows.push_back({process.name, process.memory_bytes});
    } else {
      row->mem_bytes += process.memory_bytes;
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.mem_bytes > b.mem_bytes; });
  if (rows.size() > kTopRows) rows.resize(kTopRows);
  return rows;
}

RamCleanResult trim_working_sets(SystemCollector& collector) {
  collector.refresh_memory();
  const std::uint64_t total_before = collector.total_memory();
  const std::uint64_t used_before = used_of(total_before, collector.available_memory());
  collector.refresh_processes(/*drop_ended=*/true);

  RamCleanResult result;
  for (const auto& [id, process] : collector.processes()) {
    // Idle and System are counted as skipped without calling empty_working_set, and any outcome
    // other than trimmed counts the same way.
    if (id == 0 || id == 4) {
      ++result.skipped_processes;
      continue;
    }
    if (collector.source().empty_working_set(id) == platform::TrimOutcome::trimmed) {
      ++result.trimmed_processes;
    } else {
      ++result.skipped_processes;
    }
  }

  // Memory is read again after all trims. The total from before the trims is reported, and a rise
  // in use yields freed_bytes of 0 rather than a wrapped value.
  collector.refresh_memory();
  result.ram_used_before = used_before;
  result.ram_used_after = used_of(collector.total_memory(), collector.available_memory());
  result.freed_bytes =
      used_before > result.ram_used_after ? used_before - result.ram_used_after : 0;
  result.ram_total = total_before;
  return result;
}

Result<RamCleanResult> clean_ram(SysMonState& state) {
  auto locked = state.guarded.lock();
  if (!locked) return Fail(std::string(kSysMonUnavailable));
  // The lock is held through every trim, so other monitor calls wait for the whole pass.
  return trim_working_sets((*locked)->collector);
}

Json serialize_system_stats(const SystemStats& stats) {
  Json out = Json::object();
  out["cpu_usage"] = float_json(stats.cpu_usage);
  out["cpu_name"] = stats.cpu_name;
  out["cpu_cores"] = stats.cpu_cores;
  out["ram_used"] = stats.ram_used;
  out["ram_total"] = stats.ram_total;
  out["disk_used"] = stats.disk_used;
  out["disk_total"] = stats.disk_total;
  out["os_name"] = stats.os_name;
  out["uptime_secs"] = stats.uptime_secs;
  return out;
}

Json serialize_process_memory_usage(const ProcessMemoryUsage& row) {
  Json out = Json::object();
  out["name"] = row.name;
  out["mem_bytes"] = row.mem_bytes;
  return out;
}

Json serialize_ram_clean_result(const RamCleanResult& result) {
  Json out = Json::object();
  out["freed_bytes"] = result.freed_bytes;
  out["trimmed_processes"] = result.trimmed_processes;
  out["skipped_processes"] = result.skipped_processes;
  out["ram_used_before"] = result.ram_used_before;
  out["ram_used_after"] = result.ram_used_after;
  out["ram_total"] = result.ram_total;
  return out;
}

}  // namespace zintrel
