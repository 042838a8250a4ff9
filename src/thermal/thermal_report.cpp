/*
 * Turns the output of two external tools into a thermal report: a PowerShell query of the ACPI
 * zones for the processor, and nvidia-smi for the graphics cards. Each tool runs through tool_text
 * under a process-wide time limit held in an atomic. Each query goes through its own static
 * SharedReading, so overlapping callers share one run. Small field readers then treat blanks,
 * bracketed placeholders and numbers that do not parse as absent, and the serializers write absent
 * values as JSON null.
 */
#include "thermal/thermal_report.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <future>
#include <mutex>
#include <utility>

#include "common/json.h"
#include "common/lines.h"
#include "common/unicode_props.h"
#include "common/utf.h"
#include "system_tools/bounded_run.h"
#include "system_tools/powershell.h"

namespace zintrel {
namespace {

// The nine columns requested by kGpuQueryArgument; a line with fewer of them cannot be read as a
// card.
constexpr std::size_t kGpuFields = 9;

// A float as the tools print it: an optional sign, then what from_chars reads, nothing after.
std::optional<float> parse_f32(std::string_view text) {
  // from_chars does not accept a leading '+', so it is dropped first, but only when another
  // character follows that is not a sign. "+-5", "++5" and a lone "+" keep their prefix and so
  // fail.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text such as "45 C" makes the whole field absent rather than reading 45.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Decimal digits with an optional leading "+"; a lone sign, any other character or overflow
// give none.
std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Only digits pass this check, so "12.5", "-3" and an inner space are all rejected before
  // parsing; overflow is then caught by from_chars' error.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A trimmed field, or none when empty or a bracketed placeholder.
std::optional<std::string_view> field_text(std::string_view field) {
  const std::string_view text = trim_unicode_white_space(field);
  // nvidia-smi prints placeholders in brackets, such as "[N/A]"; any field that starts with '['
  // counts as absent.
  if (text.empty() || text.front() == '[') return std::nullopt;
  return text;
}

std::optional<float> float_field(std::string_view field) {
  const auto text = field_text(field);
  return text ? parse_f32(*text) : std::nullopt;
}

std::optional<std::uint64_t> u64_field(std::string_view field) {
  const auto text = field_text(field);
  return text ? parse_u64(*text) : std::nullopt;
}

// Every comma splits and empty pieces are kept: "a,,b" gives three pieces and "" gives one empty
// piece, so the piece count is always the comma count plus one.
std::vector<std::string_view> split_at_commas(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t comma = text.find(',');
    pieces.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

Json optional_float_json(const std::optional<float>& value) {
  return value ? float_json(*value) : Json();
}

// The tool's standard output as text when it ran to an exit code of 0 within the limit;
// otherwise its source is missing.
std::optional<std::string> tool_text(std::string_view tool, const std::vector<std::string>& args) {
  // A run that does not succeed, or that exits with a nonzero code, makes its source count as
  // missing.
  auto output = system_tool_output_within(tool, args, thermal_tool_limit());
  if (!output.ok() || output->exit_code != 0) return std::nullopt;
  return utf8_lossy_per_sequence(output->stdout_bytes);
}

// One reading in flight at a time: a caller that finds one running waits for it and takes its
// value instead of starting another.
template <class T>
class SharedReading {
 public:
  template <class Read>
  T take(Read read) {
    // The mutex guards only the check and the installing of running_; the read itself runs
    // unlocked.
    std::unique_lock lock(mutex_);
    if (running_.valid()) {
      // The shared future is copied before unlocking, so it stays usable after the running caller
      // clears running_.
      std::shared_future<T> running = running_;
      lock.unlock();
      return running.get();
    }
    // This caller becomes the reader; the future is published before the read starts, so later
    // callers join it.
    std::promise<T> promise;
    running_ = promise.get_future().share();
    lock.unlock();
    // Cleared before the value is given out, so that a caller arriving after the value was
    // published starts a fresh reading rather than taking a stale one.
    const auto finish = [this] {
      std::lock_guard done(mutex_);
      running_ = {};
    };
    try {
      T value = read();
      finish();
      promise.set_value(value);
      return value;
    } catch (...) {
      finish();
      promise.set_exception(std::current_exception());
      throw;
    }
  }

 private:
  std::mutex mutex_;
  std::shared_future<T> running_;
};

// A function-local static is created on first use, and the atomic lets tests change the limit
// while readings run on other threads.
std::atomic<std::int64_t>& limit_ms() {
  static std::atomic<std::int64_t> limit{kThermalToolLimit.count()};
  return limit;
}

std::optional<float> read_cpu_temperature() {
  static SharedReading<std::optional<float>> shared;
  return shared.take([] {
    const auto text = tool_text("powershell", powershell_arguments(kAcpiZonesScript));
    return text ? hottest_acpi_zone(*text) : std::nullopt;
  });
}

std::vector<GpuReading> read_gpus() {
  static SharedReading<std::vector<GpuReading>> shared;
  return shared.take([] {
    const auto text =
        tool_text("nvidia-smi", {std::string(kGpuQueryArgument), std::string(kGpuFormatArgument)});
    return text ? parse_gpu_rows(*text) : std::vector<GpuReading>{};
  });
}

}  // namespace

std::optional<float> hottest_acpi_zone(std::string_view text) {
  std::optional<float> hottest;
  for (const std::string_view piece : split_at_commas(text)) {
    const std::optional<float> tenths = parse_f32(trim_unicode_white_space(piece));
    if (!tenths) continue;
    // Tenths of a kelvin to Celsius, computed in float: 3031 becomes 303.1 - 273.15, about 29.95.
    const float celsius = *tenths / 10.0f + -273.15f;
    // For "2731,3231": the first gives about -0.05 and is dropped, the second gives about 49.95
    // and wins.
    if (celsius > 0.0f && celsius < 125.0f && (!hottest || celsius > *hottest)) hottest = celsius;
  }
  return hottest;
}

std::optional<GpuReading> parse_gpu_csv_line(std::string_view line) {
  const std::vector<std::string_view> fields = split_at_commas(line);
  if (fields.size() < kGpuFields) return std::nullopt;
  GpuReading reading;
  // The name is kept untrimmed, even when it is empty or bracketed, unlike every other field.
  reading.name = std::string(fields[0]);
  reading.temp_c = float_field(fields[1]);
  reading.utilization_pct = float_field(fields[2]);
  reading.vram_used_mb = u64_field(fields[3]);
  reading.vram_total_mb = u64_field(fields[4]);
  reading.fan_pct = float_field(fields[5]);
  reading.power_w = float_field(fields[6]);
  reading.power_limit_w = float_field(fields[7]);
  // The driver version stays text, trimmed, and is not parsed.
  if (const auto version = field_text(fields[8])) reading.driver_version = std::string(*version);
  return reading;
}

std::vector<GpuReading> parse_gpu_rows(std::string_view text) {
  std::vector<GpuReading> rows;
  for (const std::string_view line : split_lines(text)) {
    if (trim_unicode_white_space(line).empty()) continue;
    // A line with fewer than nine fields is dropped without any trace.
    if (auto reading = parse_gpu_csv_line(line)) rows.push_back(std::move(*reading));
  }
  return rows;
}

ThermalReport thermal_report() {
  ThermalReport report;
  // The two queries run one after the other, not in parallel.
  report.cpu_temp_c = read_cpu_temperature();
  report.gpus = read_gpus();
  return report;
}

std::chrono::milliseconds thermal_tool_limit() {
  return std::chrono::milliseconds(limit_ms().load());
}

void set_thermal_tool_limit(std::chrono::milliseconds limit) { limit_ms().store(limit.count()); }

Json serialize_gpu_reading(const GpuReading& reading) {
  Json out = Json::object();
  out["name"] = reading.name;
  out["temp_c"] = optional_float_json(reading.temp_c);
  out["utilization_pct"] = optional_float_json(reading.utilization_pct);
  out["vram_used_mb"] = optional_json(reading.vram_used_mb);
  out["vram_total_mb"] = optional_json(reading.vram_total_mb);
  out["fan_pct"] = optional_float_json(reading.fan_pct);
  out["power_w"] = optional_float_json(reading.power_w);
  out["power_limit_w"] = optional_float_json(reading.power_limit_w);
  out["driver_version"] = optional_json(reading.driver_version);
  return out;
}

Json serialize_thermal_report(const ThermalReport& report) {
  Json out = Json::object();
  out["cpu_temp_c"] = optional_float_json(report.cpu_temp_c);
  // The source depends only on whether a temperature was found, so "unavailable" covers both a
  // failed tool and zones that all fell outside the range.
  out["cpu_source"] = report.cpu_temp_c ? "acpi" : "unavailable";
  Json gpus = Json::array();
  for (const GpuReading& reading : report.gpus) gpus.push_back(serialize_gpu_reading(reading));
  out["gpus"] = std::move(gpus);
  // "none" is written whether nvidia-smi was missing, failed or listed no cards.
  out["gpu_source"] = report.gpus.empty() ? "none" : "nvidia-smi";
  return out;
}

}  // namespace zintrel
