// Live temperatures and load, read anew on every call: the processor's from the ACPI thermal
// zones (through PowerShell), each NVIDIA graphics card's from nvidia-smi. No reading fails as a
// whole; a source that does not answer is reported as missing.
//
// The page polls every 2 s and the overlay reads every second, so the tools are bounded: each
// run is ended at the reading's time limit and its source counts as missing. And at most one
// ACPI query and one nvidia-smi query run at a time in the process: a caller that finds one
// running waits for it and takes the same reading, so that overlapping callers neither pile up
// tools nor lose a reading to one another.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"

namespace zintrel {

// One graphics card as nvidia-smi printed it; a figure it gave no number for is absent.
struct GpuReading {
  std::string name;
  std::optional<float> temp_c;
  std::optional<float> utilization_pct;
  std::optional<std::uint64_t> vram_used_mb;
  std::optional<std::uint64_t> vram_total_mb;
  std::optional<float> fan_pct;
  std::optional<float> power_w;
  std::optional<float> power_limit_w;
  std::optional<std::string> driver_version;
  friend bool operator==(const GpuReading&, const GpuReading&) = default;
};

struct ThermalReport {
  std::optional<float> cpu_temp_c;  // the hottest valid zone, degrees Celsius
  std::vector<GpuReading> gpus;     // in nvidia-smi's order
  friend bool operator==(const ThermalReport&, const ThermalReport&) = default;
};

// The script and the arguments the two tools are run with, as sent.
inline constexpr std::string_view kAcpiZonesScript =
    "(Get-CimInstance -Namespace root/WMI -ClassName MSAcpi_ThermalZoneTemperature -ErrorAction "
    "Stop | Select-Object -ExpandProperty CurrentTemperature) -join ','";
inline constexpr std::string_view kGpuQueryArgument =
    "--query-gpu=name,temperature.gpu,utilization.gpu,memory.used,memory.total,fan.speed,"
    "power.draw,power.limit,driver_version";
inline constexpr std::string_view kGpuFormatArgument = "--format=csv,noheader,nounits";

// How long each tool may run before it is ended.
inline constexpr std::chrono::milliseconds kThermalToolLimit{5000};

// --- Reading the tools' output ----------------------------------------------------------------

// The zones' text (tenths of a kelvin, comma-separated): each piece trimmed and read as a float,
// converted in single precision to degrees Celsius, kept only above 0 and below 125; the
// largest kept one, or none.
std::optional<float> hottest_acpi_zone(std::string_view text);

// One line of nvidia-smi's CSV: fields 0 to 8 of the query above (later ones ignored), or none
// for fewer than nine. The name stays as printed; the other fields are trimmed, and an empty one
// or a placeholder ("[N/A]", "[Not Supported]") is absent, as is one that does not parse.
std::optional<GpuReading> parse_gpu_csv_line(std::string_view line);

// Every line of nvidia-smi's output that reads as a card, in order; blank lines are passed over.
std::vector<GpuReading> parse_gpu_rows(std::string_view text);

// --- Taking the reading -----------------------------------------------------------------------

// The ACPI query, then the nvidia-smi query, always both, each bounded by the time limit and
// shared with any caller already waiting for the same tool.
ThermalReport thermal_report();

// The time limit thermal_report gives each tool: kThermalToolLimit unless changed. Tests shorten
// it; it holds for the whole process.
std::chrono::milliseconds thermal_tool_limit();
void set_thermal_tool_limit(std::chrono::milliseconds limit);

// --- JSON -------------------------------------------------------------------------------------

// {"name", "temp_c", "utilization_pct", "vram_used_mb", "vram_total_mb", "fan_pct", "power_w",
//  "power_limit_w", "driver_version"}, absent values null.
Json serialize_gpu_reading(const GpuReading& reading);

// {"cpu_temp_c", "cpu_source": "acpi" | "unavailable", "gpus": [...],
//  "gpu_source": "nvidia-smi" | "none"}.
Json serialize_thermal_report(const ThermalReport& report);

}  // namespace zintrel
