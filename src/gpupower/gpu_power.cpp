/*
 * Reads and sets the first card's power limit and graphics-clock lock by running nvidia-smi, each
 * run bounded by a time limit shared across the process. gpu_power_info runs the query and
 * parse_gpu_power_info turns its first non-blank line into the record. apply_gpu_profile reads
 * that record first, so the wattage can be clamped into the card's range, then sets the limit and
 * the clock lock. set_gpu_profile either applies the profile in this process or sends it to the
 * elevated instance as the "<watts>:<mhz|release>" text that apply_gpu_profile_elevated reads
 * back. The time limit, kept in an atomic, is the only state held here.
 */
#include "gpupower/gpu_power.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/json.h"
#include "common/lines.h"
#include "common/text.h"
#include "common/unicode_props.h"
#include "system_tools/bounded_run.h"
#include "system_tools/tool_output.h"

namespace zintrel {
namespace {

// The query names six values, in the order they are read below; a line with more fields is read by
// its first six.
constexpr std::size_t kPowerFields = 6;

// A decimal floating-point number, all of the text; a "+" may lead anything but another sign.
std::optional<double> parse_f64(std::string_view text) {
  // std::from_chars accepts no leading '+', so a single one is dropped: "+12.5" gives 12.5, while
  // "++5" and "+-5" keep the '+' and fail.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A partial parse fails too: for "250W" the end stops at the 'W', so the field counts as absent.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Rounded half away from zero, then saturated into 32 bits; NaN gives 0.
std::uint32_t saturated_u32(double value) {
  const double rounded = std::round(value);
  // The NaN check is needed because NaN fails every comparison and would otherwise reach the cast;
  // negatives also give 0, e.g. -0.4 rounds to -0 and -3.6 to -4, both 0.
  if (std::isnan(rounded) || rounded <= 0) return 0;
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  // 249.5 rounds to 250; 5e9 and infinity saturate to 4294967295.
  return rounded >= kMax ? std::numeric_limits<std::uint32_t>::max()
                         : static_cast<std::uint32_t>(rounded);
}

// A field of the query: absent when empty, a bracketed marker ("[N/A]") or not a number.
std::optional<std::uint32_t> power_field(std::string_view field) {
  const std::string_view text = trim_unicode_white_space(field);
  // Markers such as "[N/A]" and "[Not Supported]" start with '[' and so are never parsed as
  // numbers.
  if (text.empty() || text.front() == '[') return std::nullopt;
  const std::optional<double> value = parse_f64(text);
  if (!value) return std::nullopt;
  return saturated_u32(*value);
}

std::string decimal(std::uint32_t value) { return std::to_string(value); }

template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

// A function-local static is set up once on first use; it is atomic so a test can change the limit
// while other threads read it.
std::atomic<std::int64_t>& limit_ms() {
  static std::atomic<std::int64_t> limit{kNvidiaSmiLimit.count()};
  return limit;
}

}  // namespace

std::chrono::milliseconds nvidia_smi_limit() {
  return std::chrono::milliseconds(limit_ms().load());
}

void set_nvidia_smi_limit(std::chrono::milliseconds limit) { limit_ms().store(limit.count()); }

Status run_nvidia_smi(const std::vector<std::string>& arguments) {
  // Standard error is kept so that it can become the failure text.
  auto output =
      system_tool_output_within("nvidia-smi", arguments, nvidia_smi_limit(), ToolErrorOutput::kept);
  if (!output.ok()) return Fail("could not run nvidia-smi: " + output.error());
  if (output->exit_code == 0) return Ok();
  // Standard error is preferred; the standard-output fallback may be empty, giving a failure with
  // empty text.
  if (std::string error = trimmed_output(output->stderr_bytes); !error.empty()) {
    return Fail(std::move(error));
  }
  return Fail(trimmed_output(output->stdout_bytes));
}

GpuPowerInfo parse_gpu_power_info(std::string_view output_bytes) {
  const std::string text = trimmed_output(output_bytes);
  const std::vector<std::string_view> lines = split_lines(text);
  const auto line = std::find_if(lines.begin(), lines.end(), [](std::string_view candidate) {
    return !trim_unicode_white_space(candidate).empty();
  });
  // Output that is empty or all blank gives the unsupported record.
  if (line == lines.end()) return {};

  std::vector<std::string_view> fields;
  // Splitting keeps empty fields: "a,,b" gives "a", "" and "b", and a trailing comma adds an empty
  // last field; substr with npos takes the rest of the line.
  for (std::string_view rest = *line;;) {
    const std::size_t comma = rest.find(',');
    fields.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (fields.size() < kPowerFields) return {};

  GpuPowerInfo info;
  info.current_w = power_field(fields[0]);
  info.default_w = power_field(fields[1]);
  info.min_w = power_field(fields[2]);
  info.max_w = power_field(fields[3]);
  info.max_clock_mhz = power_field(fields[4]);
  info.current_clock_mhz = power_field(fields[5]);
  // The whole record is discarded here, even figures that parsed: a minimum of 100 with a maximum
  // of 100 gives the unsupported record.
  if (!info.min_w || !info.max_w || *info.min_w >= *info.max_w) return {};
  info.supported = true;
  info.default_is_max = info.default_w == info.max_w;
  return info;
}

GpuPowerInfo gpu_power_info() {
  auto output = system_tool_output_within(
      "nvidia-smi", {std::string(kGpuPowerQueryArgument), std::string(kGpuPowerFormatArgument)},
      nvidia_smi_limit());
  if (!output.ok() || output->exit_code != 0) return {};
  return parse_gpu_power_info(output->stdout_bytes);
}

Status apply_gpu_profile(std::uint32_t watts, std::optional<std::uint32_t> lock_clock_mhz) {
  const GpuPowerInfo info = gpu_power_info();
  if (!info.supported) return Fail("this GPU does not expose a settable power limit");
  // The clamp is well-formed because a supported record has min below max: 500 W on a 100–350 W
  // card sets 350.
  const std::uint32_t limit = std::clamp(watts, *info.min_w, *info.max_w);
  if (auto set = run_nvidia_smi({"-i", "0", "-pl", decimal(limit)}); !set.ok()) return set;
  if (!lock_clock_mhz) {
    // Nothing to release is as good as a release; the limit is what was asked for.
    (void)run_nvidia_smi({"-i", "0", "-rgc"});
    return Ok();
  }
  // The ceiling is capped at the card's maximum when known: 3000 requested on a card whose maximum
  // is 2100 locks at 2100; an unknown maximum passes the request unchanged.
  const std::uint32_t ceiling =
      info.max_clock_mhz ? std::min(*lock_clock_mhz, *info.max_clock_mhz) : *lock_clock_mhz;
  // If the clock lock fails, the new power limit stays in place and the lock's error is returned.
  return run_nvidia_smi({"-i", "0", "-lgc", "0," + decimal(ceiling)});
}

std::string gpu_profile_argument(std::uint32_t watts, std::optional<std::uint32_t> lock_clock_mhz) {
  // 250 W with no clock gives "250:release"; 250 W with 1800 MHz gives "250:1800".
  return decimal(watts) + ":" + (lock_clock_mhz ? decimal(*lock_clock_mhz) : "release");
}

Status set_gpu_profile(std::uint32_t watts, std::optional<std::uint32_t> lock_clock_mhz,
                       const ElevationAccess& elevation) {
  if (elevation.is_elevated()) return apply_gpu_profile(watts, lock_clock_mhz);
  // The launcher's status is the answer, so the reason for a failure inside the instance is not
  // returned here.
  return elevation.launch({kElevatedGpuPowerFlag, gpu_profile_argument(watts, lock_clock_mhz)});
}

Status apply_gpu_profile_elevated(std::string_view payload) {
  const std::size_t colon = payload.find(':');
  if (colon == std::string_view::npos) {
    return Fail("malformed profile payload: " + std::string(payload));
  }
  const std::string_view watts_part = payload.substr(0, colon);
  const std::string_view clock_part = payload.substr(colon + 1);
  const std::optional<std::uint32_t> watts =
      parse_decimal_u32(trim_unicode_white_space(watts_part));
  if (!watts) return Fail("not a wattage: " + std::string(watts_part));
  const std::string_view clock_text = trim_unicode_white_space(clock_part);
  std::optional<std::uint32_t> clock;
  // The clock part is compared after trimming, so " release " means no clock, while "Release" is
  // read as a number and fails.
  if (clock_text != "release") {
    clock = parse_decimal_u32(clock_text);
    if (!clock) return Fail("not a clock: " + std::string(clock_part));
  }
  return apply_gpu_profile(*watts, clock);
}

ElevatedOperation gpu_power_row() {
  return {kElevatedGpuPowerFlag, kGpuPowerAuditAction, std::nullopt,
          [](const ElevatedRunContext&, const std::string& payload) {
            // The outcome carries no follow-up step, so the instance writes no result file for
            // this operation.
            return ElevatedWorkOutcome{apply_gpu_profile_elevated(payload), {}};
          }};
}

Json serialize_gpu_power_info(const GpuPowerInfo& info) {
  Json out = Json::object();
  // Figures that are absent become JSON null through optional_json.
  out["supported"] = info.supported;
  out["current_w"] = optional_json(info.current_w);
  out["default_w"] = optional_json(info.default_w);
  out["min_w"] = optional_json(info.min_w);
  out["max_w"] = optional_json(info.max_w);
  out["default_is_max"] = info.default_is_max;
  out["max_clock_mhz"] = optional_json(info.max_clock_mhz);
  out["current_clock_mhz"] = optional_json(info.current_clock_mhz);
  return out;
}

}  // namespace zintrel
