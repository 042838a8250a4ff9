// The system-information seam on the simulated PC: the figures of system-info.json. The
// processors' busy time accumulates in this process at the load the state gives at each reading,
// so the load measured between two readings is the state's load; a process's CPU time is its
// share of that busy time as of the calling thread's last reading, so that a reader's own pair
// of readings agrees however other readers' interleave. Times are in nanoseconds. The cache
// records are made from the state.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/process.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"
#include "platform/system_info.h"

namespace zintrel::platform {
namespace {

// Any failure to read the state, or a state that is not an object, yields an empty object, so
// every getter below sees its members as absent and answers with zeros, empty lists or nullopt.
Json system_state() {
  auto state = sim::read_state(sim::kSystemInfoState);
  return state.ok() && state->is_object() ? *state : Json::object();
}

// Gives nullptr both for a non-object and for a missing key, so callers can chain lookups without
// checking types first.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Missing, non-integer (including floating) and negative values all read as 0.
std::uint64_t u64_of(const Json* value) {
  if (value == nullptr || !value->is_number_integer()) return 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();  // masks up to 2^64 - 1
  return value->get<std::int64_t>() < 0 ? 0 : value->get<std::uint64_t>();
}

std::optional<std::string> string_of(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// An entry without a non-negative integer id is dropped, while the other fields fall back to
// nullopt or 0 one by one.
std::optional<ListedProcess> listed_of(const Json& entry) {
  const Json* id = member(entry, "id");
  if (id == nullptr || !id->is_number_integer() || id->get<std::int64_t>() < 0) return std::nullopt;
  return ListedProcess{id->get<std::uint32_t>(), string_of(member(entry, "name")),
                       u64_of(member(entry, "working_set_bytes")),
                       string_of(member(entry, "image_path")), u64_of(member(entry, "start_time"))};
}

class SimSystemInfo final : public SystemInfo {
 public:
  // Repeats the one brand once per logical processor: no processors object gives an empty list,
  // and a non-string brand gives that many empty strings.
  std::vector<std::string> processor_brands() override {
    const Json state = system_state();
    const Json* processors = member(state, "processors");
    const Json* brand = processors ? member(*processors, "brand") : nullptr;
    const std::uint64_t count = processors ? u64_of(member(*processors, "logical")) : 0;
    return std::vector<std::string>(
        count, brand && brand->is_string() ? brand->get<std::string>() : std::string());
  }

  // The load is clamped to 0–100 and turned into a busy fraction. For example, 1,000,000 ns since
  // the last reading at 25% load adds 1,000,000 to total and 750,000 to idle, so total minus idle
  // grows at the state's load.
  std::optional<ProcessorTimes> processor_times() override {
    const Json state = system_state();
    const Json* processors = member(state, "processors");
    const Json* load = processors ? member(*processors, "load_percent") : nullptr;
    const double busy =
        std::clamp(load && load->is_number() ? load->get<double>() : 0.0, 0.0, 100.0) / 100.0;
    // The clock is read under the lock, so concurrent readings are serialised and each elapsed
    // interval is counted once.
    const std::scoped_lock lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_reading_).count());
    last_reading_ = now;
    times_.total += elapsed;
    times_.idle += static_cast<std::uint64_t>(static_cast<double>(elapsed) * (1.0 - busy));
    // Remembers the calling thread's total, which list_processes scales its CPU times from.
    readings_[std::this_thread::get_id()] = times_.total;
    return times_;
  }

  std::optional<std::uint64_t> physical_core_count() override {
    const Json state = system_state();
    const Json* processors = member(state, "processors");
    const Json* cores = processors ? member(*processors, "physical_cores") : nullptr;
    // A negative integer passes this check and reads as 0 through u64_of.
    if (cores == nullptr || !cores->is_number_integer()) return std::nullopt;
    return u64_of(cores);
  }

  PhysicalMemory physical_memory() override {
    const Json state = system_state();
    const Json* memory = member(state, "memory");
    // With no memory object both figures are left at their defaults.
    if (memory == nullptr) return {};
    return {u64_of(member(*memory, "total_bytes")), u64_of(member(*memory, "available_bytes"))};
  }

  std::uint64_t tick_count_ms() override { return u64_of(member(system_state(), "uptime_ms")); }

  // Seeded rows come first, then the program's own recorded processes, each replacing any seeded
  // row with the same id.
  std::vector<ListedProcess> list_processes() override {
    std::vector<ListedProcess> list;
    const Json state = system_state();
    const Json* processes = member(state, "processes");
    if (processes == nullptr || !processes->is_array()) return list;
    const Json* processors = member(state, "processors");
    const std::uint64_t count = processors ? u64_of(member(*processors, "logical")) : 0;
    // At least 1, so a missing processor count cannot divide by zero.
    const double logical = static_cast<double>(std::max<std::uint64_t>(1, count));
    double total = 0;
    {
      const std::scoped_lock lock(mutex_);
      const auto own = readings_.find(std::this_thread::get_id());
      // A thread that has never called processor_times falls back to the shared total.
      total = static_cast<double>(own != readings_.end() ? own->second : times_.total);
    }
    for (const Json& entry : *processes) {
      std::optional<ListedProcess> listed = listed_of(entry);
      if (!listed) continue;
      const Json* percent = member(entry, "cpu_percent");
      // Example: a thread total of 8,000,000,000 ns, cpu_percent 50 and 4 logical processors give
      // 8e9 × 50 / 100 / 4 = 1,000,000,000 ns. Rows without a positive percentage keep the
      // cpu_time that listed_of left.
      if (percent != nullptr && percent->is_number() && percent->get<double>() > 0) {
        listed->cpu_time = static_cast<std::uint64_t>(
            std::llround(total * percent->get<double>() / 100 / logical));
      }
      list.push_back(*listed);
    }
    // The program's own processes, while each still runs.
    record_this_process();
    auto own = sim::read_state(sim::kOwnProcessesState);
    const Json* recorded = own.ok() ? member(*own, "processes") : nullptr;
    if (recorded == nullptr || !recorded->is_array()) return list;
    for (const Json& entry : *recorded) {
      std::optional<ListedProcess> listed = listed_of(entry);
      // A recorded process counts only while a live process with that id has the same start time,
      // so one that has ended, or whose id was reused, is skipped; an empty optional never equals
      // the stored time.
      if (!listed || sim::live_process_start_time(listed->id) != listed->start_time) continue;
      std::erase_if(list, [&](const ListedProcess& row) { return row.id == listed->id; });
      list.push_back(*listed);
    }
    return list;
  }

  TrimOutcome empty_working_set(std::uint32_t id) override {
    // This stays not_opened for every failure except a process that cannot be trimmed, including
    // when no entry has the id.
    TrimOutcome outcome = TrimOutcome::not_opened;
    // A process that is not in the table has ended: it cannot be opened either.
    (void)sim::update_state(sim::kSystemInfoState, [&](Json& state) -> Status {
      Json* processes = state.contains("processes") ? &state["processes"] : nullptr;
      if (processes == nullptr || !processes->is_array()) return Fail("no processes");
      for (Json& entry : *processes) {
        // Entries without an id read as -1 and never match.
        if (entry.value("id", -1ll) != static_cast<long long>(id)) continue;
        if (id == 0 || id == 4 || !entry.value("openable", true)) return Fail("not opened");
        if (!entry.value("trimmable", true)) {
          outcome = TrimOutcome::not_trimmed;
          return Fail("not trimmed");
        }
        // Freed memory is the working set capped at the total, minus trim_growth_bytes, floored at
        // 0. For example, total 1200, available 1000, working set 300 and growth 50 give min(1200,
        // 1300) − 50 = 1150.
        Json& memory = state["memory"];
        const std::uint64_t total = memory.value("total_bytes", 0ull);
        std::uint64_t available = memory.value("available_bytes", 0ull);
        available =
            std::min<std::uint64_t>(total, available + entry.value("working_set_bytes", 0ull));
        const std::uint64_t growth = state.value("trim_growth_bytes", 0ull);
        available = available > growth ? available - growth : 0;
        memory["available_bytes"] = available;
        entry["working_set_bytes"] = 0;
        outcome = TrimOutcome::trimmed;
        return Ok();
      }
      return Fail("not listed");
    });
    return outcome;
  }

  // The needed length is returned whether or not the copy happens; no records, or a buffer that is
  // too small, answers false with that length.
  ProcessorInfoAnswer cache_information(std::span<std::uint8_t> buffer) override {
    const std::vector<std::uint8_t> records = cache_records(system_state());
    const auto length = static_cast<std::uint32_t>(records.size());
    if (records.empty() || buffer.size() < records.size()) return {false, length};
    std::memcpy(buffer.data(), records.data(), records.size());
    return {true, length};
  }

 private:
  // Writes the low width bytes of value at offset, least significant first; higher bits are
  // dropped.
  static void put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value,
                  std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }

  // The state's caches as Windows lays out their records.
  static std::vector<std::uint8_t> cache_records(const Json& state) {
    const Json* processors = member(state, "processors");
    const Json* listed = processors ? member(*processors, "caches") : nullptr;
    // Without a caches array, one level-3 cache of 32 MiB over every processor in group 0 is
    // assumed. An empty array yields no records.
    const Json caches = listed != nullptr && listed->is_array()
                            ? *listed
                            : Json::array({Json{{"level", 3},
                                                {"size_bytes", 32u << 20},
                                                {"mask", sim::all_processors_mask(state)},
                                                {"group", 0}}});
    const Json* size = processors ? member(*processors, "cache_record_size") : nullptr;
    const std::uint64_t record_size = size != nullptr ? u64_of(size) : kCacheRecordSize;
    // Records are always laid out kCacheRecordSize apart, while the size written into each
    // record's header may come from the state's cache_record_size.
    std::vector<std::uint8_t> bytes(caches.size() * kCacheRecordSize);
    for (std::size_t i = 0; i < caches.size(); ++i) {
      const std::size_t at = i * kCacheRecordSize;
      put(bytes, at, kRelationCache, 4);
      put(bytes, at + kCacheRecordSizeOffset, record_size, 4);
      put(bytes, at + kCacheLevelOffset, u64_of(member(caches[i], "level")), 1);
      put(bytes, at + kCacheSizeOffset, u64_of(member(caches[i], "size_bytes")), 4);
      put(bytes, at + kCacheMaskOffset, u64_of(member(caches[i], "mask")), 8);
      put(bytes, at + kCacheGroupOffset, u64_of(member(caches[i], "group")), 2);
    }
    return bytes;
  }

  // Once for each simulated PC this process lists the processes of (tests use several).
  void record_this_process() {
    // The root is added only after a successful record, so a failed attempt is tried again on the
    // next listing.
    auto root = sim::sim_root();
    if (!root.ok()) return;
    const std::scoped_lock lock(mutex_);
    if (recorded_roots_.contains(root->native())) return;
    const std::uint32_t self = current_process_id();
    const std::optional<std::uint64_t> start = sim::live_process_start_time(self);
    if (start && sim::record_own_process(self, *start).ok()) recorded_roots_.insert(root->native());
  }

  // Guards last_reading_, times_, readings_ and recorded_roots_.
  std::mutex mutex_;
  std::set<std::string> recorded_roots_;
  // Starts at construction, so the first reading covers the time since the object was created.
  std::chrono::steady_clock::time_point last_reading_ = std::chrono::steady_clock::now();
  ProcessorTimes times_;
  // Each reading thread's total as of its last reading (a few threads read).
  std::map<std::thread::id, std::uint64_t> readings_;
};

}  // namespace

// A function-local static gives one shared instance per process, and its initialisation is
// thread-safe.
SystemInfo& system_info() {
  static SimSystemInfo info;
  return info;
}

}  // namespace zintrel::platform
