/*
 * Builds the simulated PC's default system-information state and its list of our own processes,
 * and reads live process start times from Linux's /proc. record_own_process rewrites the
 * own-processes state through update_state. It keeps a recorded entry only while
 * live_process_start_time still gives that entry's start time, then adds the caller unless it is
 * already kept. live_process_start_time adds the process's start ticks, turned into whole seconds,
 * to the boot time from /proc/stat. The display adapter's video memory goes into the registry as a
 * QWORD built byte by byte.
 */
#include "platform/sim/state/sim_system_info.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "common/utf.h"
#include "platform/files.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace {

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
constexpr std::uint64_t kMiB = 1024ull * 1024;

// Builds one table row; "openable" is written only when false, so other rows leave it absent and
// it reads as true.
Json process(std::uint32_t id, Json name, std::uint64_t working_set, bool openable = true) {
  Json entry{{"id", id}, {"name", std::move(name)}, {"working_set_bytes", working_set}};
  if (!openable) entry["openable"] = false;
  return entry;
}

// When the system started, seconds since 1970 ("btime" of /proc/stat).
std::optional<std::uint64_t> boot_time() {
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    // The label "btime " is six characters, so substr(6) leaves only the number.
    if (line.starts_with("btime ")) return std::stoull(line.substr(6));
  }
  return std::nullopt;
}

Json own_process_entry(std::uint32_t id, std::uint64_t start_time) {
  std::error_code error;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/" + std::to_string(id) + "/exe", error);
  // A failed readlink gives an empty name and a null image_path; windows_path_of giving nullopt
  // also writes null.
  const std::optional<std::string> image_path = error ? std::nullopt : windows_path_of(exe);
  return Json{{"id", id},
              {"start_time", start_time},
              {"name", error ? std::string() : path_to_utf8(exe.filename())},
              {"image_path", image_path ? Json(*image_path) : Json(nullptr)}};
}

}  // namespace

Json default_own_processes_state() { return Json{{"processes", Json::array()}}; }

std::optional<std::uint64_t> live_process_start_time(std::uint32_t id) {
  std::ifstream file("/proc/" + std::to_string(id) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold blanks; the fields after it are plain.
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(name_end + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;  // ended, not yet reaped
  std::string field;
  // Skipping these 18 fields after the state leaves field 22, starttime, in clock ticks since
  // boot, as the next read.
  for (int i = 0; i < 18; ++i) fields >> field;  // ppid ... itrealvalue
  std::uint64_t ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  const std::optional<std::uint64_t> boot = boot_time();
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (!boot || per_second <= 0) return std::nullopt;
  // With a boot time of 1000 s and 12,345 ticks at 100 per second this gives 1000 + 123 = 1123;
  // the division drops the fraction, so the value stays the same for the process's whole life.
  return *boot + ticks / static_cast<std::uint64_t>(per_second);
}

Status record_own_process(std::uint32_t id, std::uint64_t start_time) {
  return update_state(kOwnProcessesState, [&](Json& state) -> Status {
    // Anything but an object holding a "processes" array is replaced by the empty default before
    // filtering.
    if (!state.is_object() || !state["processes"].is_array()) state = default_own_processes_state();
    Json& processes = state["processes"];
    Json kept = Json::array();
    bool listed = false;
    for (Json& entry : processes) {
      const auto entry_id = entry.value("id", 0u);
      const auto entry_start = entry.value("start_time", 0ull);
      // An ended process gives nullopt, and an id taken over by a newer process gives another
      // start time, so either entry is dropped.
      if (live_process_start_time(entry_id) != entry_start) continue;
      listed = listed || (entry_id == id && entry_start == start_time);
      kept.push_back(std::move(entry));
    }
    // The caller is appended only when its exact id and start time were not kept, so repeated
    // calls by one process do not add it twice.
    if (!listed) kept.push_back(own_process_entry(id, start_time));
    processes = std::move(kept);
    return Ok();
  });
}

Json default_system_info_state() {
  // Explorer alone gets an image path, and it is the process named by foreground_pid.
  Json explorer = process(1040, "explorer.exe", 180 * kMiB);
  explorer["image_path"] = "C:\\Windows\\explorer.exe";
  return Json{
      {"processors",
       {{"brand", "Zintrel Simulated 8-Core Processor"},
        {"logical", 16},
        {"physical_cores", 8},
        {"load_percent", 12.5}}},
      {"memory", {{"total_bytes", 16 * kGiB}, {"available_bytes", 9 * kGiB}}},
      {"uptime_ms", 90'061'000ull},
      {"processes",
       Json::array({process(0, nullptr, 8 * 1024, false), process(4, nullptr, 2 * kMiB, false),
                    process(612, "csrss.exe", 6 * kMiB, false), explorer,
                    process(2210, "browser.exe", 420 * kMiB),
                    process(2214, "browser.exe", 260 * kMiB),
                    process(3300, "zintrel.exe", 90 * kMiB)})},
      {"foreground_pid", 1040},
      {"trim_growth_bytes", 0},
      {"purge", {{"status", nullptr}, {"freed_bytes", 512 * kMiB}}},
  };
}

void add_default_display_adapter_keys(Json& hklm) {
  using namespace registry_form;
  Json& adapter = key_at(hklm,
                         "SYSTEM\\CurrentControlSet\\Control\\Class\\"
                         "{4d36e968-e325-11ce-bfc1-08002be10318}\\0000");
  adapter["values"].push_back(
      file_value("DriverDesc", sz_data("Zintrel Simulated Display Adapter")));
  RegistryData memory{kRegQword, {}};
  for (int i = 0; i < 8; ++i) {
    // Byte i takes bits 8i to 8i+7, lowest first: 8 GiB is 2^33, so byte 4 is 2 and every other
    // byte is 0.
    memory.bytes.push_back(static_cast<std::uint8_t>((8 * kGiB) >> (8 * i)));
  }
  adapter["values"].push_back(file_value("HardwareInformation.qwMemorySize", memory));
}

}  // namespace zintrel::platform::sim
