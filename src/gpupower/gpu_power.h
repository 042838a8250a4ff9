// The first graphics card's power limit and graphics-clock lock, read and set through nvidia-smi.
// Setting needs administrator rights: without them the profile goes to the elevated instance as
// one payload text, "<watts>:<mhz>" or "<watts>:release". The program keeps nothing here; the
// driver holds the limit and the lock until they are changed or reset.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"

namespace zintrel {

// What the card allows. Unless `supported`, every figure is absent and `default_is_max` false.
struct GpuPowerInfo {
  bool supported = false;  // a minimum and a maximum limit are known, the minimum below
  std::optional<std::uint32_t> current_w;
  std::optional<std::uint32_t> default_w;
  std::optional<std::uint32_t> min_w;
  std::optional<std::uint32_t> max_w;
  bool default_is_max = false;  // default_w is known and equals max_w
  std::optional<std::uint32_t> max_clock_mhz;
  std::optional<std::uint32_t> current_clock_mhz;
  friend bool operator==(const GpuPowerInfo&, const GpuPowerInfo&) = default;
};

// The query's two arguments, as sent.
inline constexpr std::string_view kGpuPowerQueryArgument =
    "--query-gpu=power.limit,power.default_limit,power.min_limit,power.max_limit,"
    "clocks.max.graphics,clocks.current.graphics";
inline constexpr std::string_view kGpuPowerFormatArgument = "--format=csv,noheader,nounits";

inline constexpr char kElevatedGpuPowerFlag[] = "--elevated-gpupower";
inline constexpr char kGpuPowerAuditAction[] = "gpu-power-limit";

// How long one run of nvidia-smi may take. A run still going then is ended and counts as one
// that did not run, so that a hung tool holds no worker for good.
inline constexpr std::chrono::milliseconds kNvidiaSmiLimit{20000};

// The limit every run of nvidia-smi here is given: kNvidiaSmiLimit unless changed. Tests shorten
// it; it holds for the whole process.
std::chrono::milliseconds nvidia_smi_limit();
void set_nvidia_smi_limit(std::chrono::milliseconds limit);

// Runs nvidia-smi with `arguments` as the system tools run, within nvidia_smi_limit(); its
// output is not read on success. Errors: "could not run nvidia-smi: <cause>" when it cannot be
// resolved or started or does not finish in time (the cause then "nvidia-smi did not finish
// within <n> ms"); for a non-zero exit its standard error decoded and trimmed, else its standard
// output the same way (which may be empty).
[[nodiscard]] Status run_nvidia_smi(const std::vector<std::string>& arguments);

// The query's standard output read as the record: the first line that is not blank, split at
// commas; fewer than six fields, a missing minimum or maximum, or a minimum not below the
// maximum give the unsupported record. Each field is trimmed; empty or "[...]" is absent, else a
// decimal number rounded half away from zero and saturated into 32 bits (NaN gives 0).
GpuPowerInfo parse_gpu_power_info(std::string_view output_bytes);

// The card's record; a tool that cannot run, does not finish within nvidia_smi_limit() or exits
// non-zero gives the unsupported record.
GpuPowerInfo gpu_power_info();

// Sets the power limit, clamped into the card's range, then locks the graphics clock from 0 to
// the smaller of `lock_clock_mhz` and the card's maximum, or, without a clock, releases any lock
// (a failed release is not reported). Errors: "this GPU does not expose a settable power limit";
// run_nvidia_smi's texts (a failed limit stops before the clock step). Needs the rights.
[[nodiscard]] Status apply_gpu_profile(std::uint32_t watts,
                                       std::optional<std::uint32_t> lock_clock_mhz);

// The elevated payload: "<watts>:<mhz>", or "<watts>:release" without a clock.
std::string gpu_profile_argument(std::uint32_t watts, std::optional<std::uint32_t> lock_clock_mhz);

// Elevated: apply_gpu_profile here, with no audit entry. Otherwise one elevated instance with
// the payload above, answered by the launcher's text; the reason of a failure stays in the
// instance's audit entry.
[[nodiscard]] Status set_gpu_profile(std::uint32_t watts,
                                     std::optional<std::uint32_t> lock_clock_mhz,
                                     const ElevationAccess& elevation);

// The instance's operation: reads the payload, then apply_gpu_profile. Both parts are trimmed;
// the clock part "release" (case-sensitive) means no clock. Errors: "malformed profile payload:
// <payload>" without a ":"; "not a wattage: <part>" and "not a clock: <part>", the part as
// received; then apply_gpu_profile's.
[[nodiscard]] Status apply_gpu_profile_elevated(std::string_view payload);

// The instance's row: the flag, one "gpu-power-limit" entry targeting the payload, no result file.
ElevatedOperation gpu_power_row();

// {"supported", "current_w", "default_w", "min_w", "max_w", "default_is_max", "max_clock_mhz",
//  "current_clock_mhz"}, absent figures null.
Json serialize_gpu_power_info(const GpuPowerInfo& info);

}  // namespace zintrel
