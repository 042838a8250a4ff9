#include "platform/sim/state/sim_sensors.h"

#include "platform/sim/state/sim_pc.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;

Json default_sensors_state() {
  Json card = Json::object();
  card["name"] = "NVIDIA GeForce RTX 3070";
  card["temperature.gpu"] = "45";
  card["utilization.gpu"] = "12";
  card["memory.used"] = "1024";
  card["memory.total"] = "8192";
  card["fan.speed"] = "30";
  card["power.draw"] = "35.50";
  card["power.limit"] = "220.00";
  card["power.default_limit"] = "220.00";
  card["power.min_limit"] = "100.00";
  card["power.max_limit"] = "240.00";
  card["clocks.max.graphics"] = "2100";
  card["clocks.current.graphics"] = "210";
  card["driver_version"] = "536.23";
  return Json{
      {"acpi", Json{{"zones", Json::array({3282})}, {"delay_ms", 0}, {"hang", false}}},
      {"nvidia_smi",
       Json{{"location", "system32"}, {"delay_ms", 0}, {"hang", false}, {"output", nullptr}}},
      {"cards", Json::array({std::move(card)})}};
}

fs::path nvidia_smi_in_system_folder() { return "Windows/System32/nvidia-smi.exe"; }

fs::path nvidia_smi_under_program_files() {
  return "Program Files/NVIDIA Corporation/NVSMI/nvidia-smi.exe";
}

std::optional<fs::path> nvidia_smi_link(const fs::path& root) {
  auto state = read_state(root, kSensorsState);
  if (!state.ok() || !state->is_object()) return std::nullopt;
  const Json tool = state->value("nvidia_smi", Json::object());
  const std::string location =
      tool.is_object() ? tool.value("location", std::string("system32")) : "system32";
  if (location == "system32") return nvidia_smi_in_system_folder();
  if (location == "program_files") return nvidia_smi_under_program_files();
  return std::nullopt;
}

}  // namespace zintrel::platform::sim
