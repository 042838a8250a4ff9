/*
 * Reads the processor name through a time-limited PowerShell run and walks the system's cache
 * records, taking each level-3 cache of group 0 as one die. classify_ccds then marks a die only
 * when its cache is strictly the largest. x3d_processes samples processes twice and attaches each
 * listed process's affinity mask. x3d_align reads a fresh report before pinning, and it and
 * x3d_reset append an audit entry for every change they try. The one piece of shared state is the
 * process-wide processor-name time limit.
 */
#include "x3d/x3d.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

#include "audit/audit_log.h"
#include "common/json.h"
#include "platform/process.h"
#include "sysmon/system_collector.h"
#include "system_tools/bounded_run.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace {

constexpr char kProcessorNameScript[] =
    "(Get-CimInstance Win32_Processor | Select-Object -First 1 -ExpandProperty Name)";
constexpr char kUnknownProcessor[] = "Unknown processor";
constexpr std::uint64_t kListedWorkingSet = 64ull << 20;  // strictly above this
constexpr std::size_t kListedProcesses = 20;
constexpr auto kSampleInterval = std::chrono::milliseconds(300);

// Assembles `width` bytes least significant first: bytes 0x10, 0x27 at width 2 give 0x2710, which
// is 10000. It checks no bounds, so callers must keep offset + width within the span.
std::uint64_t read_le(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

std::string not_opened_text(std::uint32_t pid) {
  return "process " + std::to_string(pid) +
         " could not be opened - it is likely running with higher privileges than this app";
}

const char* status_text(X3dStatus status) {
  switch (status) {
    case X3dStatus::ready: return "ready";
    case X3dStatus::single_die: return "single_die";
    case X3dStatus::uniform_cache: return "uniform_cache";
    case X3dStatus::unavailable: break;
  }
  return "unavailable";
}

Json optional_u64_json(const std::optional<std::uint64_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A function-local static gives one atomic, created on first use, shared by every thread. Setter
// and getter can then run on different threads without a data race.
std::atomic<std::int64_t>& limit_ms() {
  static std::atomic<std::int64_t> limit{kProcessorNameLimit.count()};
  return limit;
}

}  // namespace

std::chrono::milliseconds processor_name_limit() {
  return std::chrono::milliseconds(limit_ms().load());
}

void set_processor_name_limit(std::chrono::milliseconds limit) { limit_ms().store(limit.count()); }

std::string read_processor_name() {
  const Result<ToolOutput> run = system_tool_output_within(
      "powershell", powershell_arguments(kProcessorNameScript), processor_name_limit());
  if (!run.ok()) return kUnknownProcessor;
  std::string name = powershell_text(run->stdout_bytes);
  return name.empty() ? kUnknownProcessor : name;
}

std::vector<CcdInfo> ccds_of_records(std::span<const std::uint8_t> records) {
  std::vector<CcdInfo> ccds;
  // At least 8 bytes must remain before a record is read. The subtraction cannot wrap, because
  // offset only grows by sizes already checked against what remains.
  for (std::size_t offset = 0; records.size() - offset >= 8;) {
    const std::uint64_t size = read_le(records, offset + platform::kCacheRecordSizeOffset, 4);
    // A zero size would never advance the walk. A size larger than what remains would send the
    // next read past the end.
    if (size == 0 || size > records.size() - offset) break;
    // A record too short for the fields it should carry is passed over, not read past.
    if (size >= platform::kCacheGroupOffset + 2 &&
        read_le(records, offset + platform::kCacheLevelOffset, 1) == 3 &&
        read_le(records, offset + platform::kCacheGroupOffset, 2) == 0) {
      // The logical count is the number of bits set, so mask 0xFFFF gives 16. The index is the
      // count of dies already kept, so indices run 0, 1, 2 in record order.
      const std::uint64_t mask = read_le(records, offset + platform::kCacheMaskOffset, 8);
      ccds.push_back(
          {ccds.size(), mask, static_cast<std::uint32_t>(std::popcount(mask)),
           static_cast<std::uint32_t>(read_le(records, offset + platform::kCacheSizeOffset, 4))});
    }
    offset += size;
  }
  return ccds;
}

std::vector<CcdInfo> detect_ccds(platform::SystemInfo& source) {
  const platform::ProcessorInfoAnswer needed = source.cache_information({});
  // The first call passes an empty buffer only to learn the needed length. A length of zero means
  // there are no records to read.
  if (needed.returned_length == 0) return {};
  std::vector<std::uint8_t> buffer(needed.returned_length, 0);
  const platform::ProcessorInfoAnswer answer = source.cache_information(buffer);
  if (!answer.succeeded || answer.returned_length < 8) return {};
  // The length is clamped to the buffer, in case the second answer reports more bytes than were
  // allocated.
  return ccds_of_records(std::span<const std::uint8_t>(buffer).first(
      std::min<std::size_t>(answer.returned_length, buffer.size())));
}

X3dReport classify_ccds(std::string cpu, std::vector<CcdInfo> ccds) {
  X3dReport report{std::move(cpu), std::move(ccds), std::nullopt, X3dStatus::unavailable};
  if (report.ccds.empty()) return report;
  if (report.ccds.size() == 1) {
    report.status = X3dStatus::single_die;
    return report;
  }
  // When sizes tie, max_element keeps the first. Counting that size decides the status: dies of 96
  // MiB and 32 MiB give a count of 1, so the status is ready with the 96 MiB die's index. Two 32
  // MiB dies give a count of 2, which is uniform_cache.
  const auto largest = std::ranges::max_element(report.ccds, {}, &CcdInfo::l3_bytes);
  const auto sharing = std::ranges::count(report.ccds, largest->l3_bytes, &CcdInfo::l3_bytes);
  report.status = sharing == 1 ? X3dStatus::ready : X3dStatus::uniform_cache;
  if (sharing == 1) report.vcache_ccd = largest->index;
  return report;
}

X3dReport x3d_report() { return classify_ccds(read_processor_name(), detect_ccds()); }

std::vector<X3dProcess> x3d_processes(platform::SystemInfo& source) {
  SystemCollector collector(source);
  collector.refresh_processes(true);
  // The second refresh comes 300 ms after the first, and only its figures are read below.
  std::this_thread::sleep_for(kSampleInterval);
  collector.refresh_processes(true);
  const std::uint32_t self = platform::current_process_id();
  std::vector<X3dProcess> rows;
  for (const auto& [pid, process] : collector.processes()) {
    // This program's own process is skipped. So is every process whose working set is 64 MiB or
    // less.
    if (pid == self || process.memory_bytes <= kListedWorkingSet) continue;
    rows.push_back(
        {pid, process.name, process.cpu_pct, process.memory_bytes, process_affinity_mask(pid)});
  }
  // A figure that cannot be compared (NaN) ranks with its equals, by memory.
  std::ranges::stable_sort(rows, [](const X3dProcess& a, const X3dProcess& b) {
    if (a.cpu_pct > b.cpu_pct) return true;
    if (a.cpu_pct < b.cpu_pct) return false;
    return a.memory_bytes > b.memory_bytes;
  });
  // Sorting happens before truncation, so the 20 rows kept are the top ones.
  if (rows.size() > kListedProcesses) rows.resize(kListedProcesses);
  return rows;
}

std::optional<std::uint64_t> process_affinity_mask(std::uint32_t pid) {
  const platform::AffinityQuery query = platform::query_process_affinity(pid);
  if (!query.masks) return std::nullopt;
  return query.masks->process;
}

Status set_process_affinity(std::uint32_t pid, std::uint64_t mask) {
  // A zero mask is refused here, before Windows is asked.
  if (mask == 0) return Fail("an empty affinity mask would leave the process no core to run on");
  switch (platform::set_process_affinity_mask(pid, mask)) {
    case platform::AffinityChange::changed: return Ok();
    case platform::AffinityChange::not_opened: return Fail(not_opened_text(pid));
    case platform::AffinityChange::refused: break;
  }
  return Fail("Windows refused the affinity change for process " + std::to_string(pid));
}

Status reset_process_affinity(std::uint32_t pid) {
  const std::uint32_t self = platform::current_process_id();
  // The mask comes from this program's own process. A failure to open it is reported with this
  // process's id, not the target's.
  const platform::AffinityQuery own = platform::query_process_affinity(self);
  if (!own.opened) return Fail(not_opened_text(self));
  if (!own.masks) return Fail("Windows did not report a system affinity mask");
  // The system mask is passed on through set_process_affinity, so a zero system mask would also be
  // refused there.
  return set_process_affinity(pid, own.masks->system);
}

Status x3d_align(std::uint32_t pid, std::uint64_t mask) {
  const X3dReport report = x3d_report();
  // Only an exact match passes, so a subset of a die's mask is refused. This refusal returns
  // before any audit entry is written.
  if (std::ranges::find(report.ccds, mask, &CcdInfo::mask) == report.ccds.end()) {
    return Fail("that affinity mask does not match any die on this processor");
  }
  Status outcome = set_process_affinity(pid, mask);
  // The entry is written whether the change succeeded or failed.
  append_audit_entry("x3d-aligned", std::to_string(pid), outcome);
  return outcome;
}

Status x3d_reset(std::uint32_t pid) {
  Status outcome = reset_process_affinity(pid);
  append_audit_entry("x3d-reset", std::to_string(pid), outcome);
  return outcome;
}

Json serialize_x3d_report(const X3dReport& report) {
  Json ccds = Json::array();
  for (const CcdInfo& ccd : report.ccds) {
    Json entry = Json::object();
    entry["index"] = ccd.index;
    entry["mask"] = ccd.mask;
    entry["logical_count"] = ccd.logical_count;
    entry["l3_bytes"] = ccd.l3_bytes;
    ccds.push_back(std::move(entry));
  }
  Json out = Json::object();
  out["cpu"] = report.cpu;
  out["ccds"] = std::move(ccds);
  // The value is null unless classify_ccds found a single largest cache.
  out["vcache_ccd"] = optional_u64_json(report.vcache_ccd);
  out["status"] = status_text(report.status);
  return out;
}

Json serialize_x3d_processes(const std::vector<X3dProcess>& processes) {
  Json rows = Json::array();
  for (const X3dProcess& process : processes) {
    Json row = Json::object();
    row["pid"] = process.pid;
    row["name"] = process.name;
    row["cpu_pct"] = float_json(process.cpu_pct);
    row["memory_bytes"] = process.memory_bytes;
    row["affinity"] = optional_u64_json(process.affinity);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zintrel
