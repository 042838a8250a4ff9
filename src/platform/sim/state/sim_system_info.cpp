#include "platform/sim/state/sim_system_info.h"

#include <cstdint>

#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace {

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
constexpr std::uint64_t kMiB = 1024ull * 1024;

Json process(std::uint32_t id, Json name, std::uint64_t working_set, bool openable = true) {
  Json entry{{"id", id}, {"name", std::move(name)}, {"working_set_bytes", working_set}};
  if (!openable) entry["openable"] = false;
  return entry;
}

}  // namespace

Json default_system_info_state() {
  return Json{
      {"processors",
       {{"brand", "Zintrel Simulated 8-Core Processor"},
        {"logical", 16},
        {"physical_cores", 8},
        {"load_percent", 12.5}}},
      {"memory", {{"total_bytes", 16 * kGiB}, {"available_bytes", 9 * kGiB}}},
      {"uptime_ms", 90'061'000ull},
      {"processes",
       Json::array(
           {process(0, nullptr, 8 * 1024, false), process(4, nullptr, 2 * kMiB, false),
            process(612, "csrss.exe", 6 * kMiB, false), process(1040, "explorer.exe", 180 * kMiB),
            process(2210, "browser.exe", 420 * kMiB), process(2214, "browser.exe", 260 * kMiB),
            process(3300, "zintrel.exe", 90 * kMiB)})},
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
    memory.bytes.push_back(static_cast<std::uint8_t>((8 * kGiB) >> (8 * i)));
  }
  adapter["values"].push_back(file_value("HardwareInformation.qwMemorySize", memory));
}

}  // namespace zintrel::platform::sim
