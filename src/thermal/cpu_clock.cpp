/*
 * Finds the processor's highest rated clock: the power policy fills one fixed-size record per
 * logical processor, two little-endian 32-bit fields are read out of each record, and the
 * serializer wraps the result for JSON.
 */
#include "thermal/cpu_clock.h"

#include <algorithm>
#include <vector>

#include "common/json.h"

namespace zintrel {
namespace {

// Reads four bytes from `at` as a little-endian unsigned value, shifting the highest byte in
// first: 0x10 0x27 0x00 0x00 gives 0x2710, which is 10000.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

std::optional<CpuClockInfo> cpu_clock(platform::PowerPolicy& policy) {
  // A reported count of 0 is raised to 1 so that the buffer handed to the call is never empty.
  const std::size_t count = std::max<std::uint32_t>(policy.logical_processor_count(), 1);
  std::vector<std::uint8_t> records(count * platform::kProcessorPowerRecordSize, 0);
  // Any nonzero status from the call means no clock is known.
  if (policy.processor_power_information(records) != 0) return std::nullopt;
  std::uint32_t largest = 0;
  for (std::size_t at = 0; at < records.size(); at += platform::kProcessorPowerRecordSize) {
    // A record whose current clock is 0 is skipped, so its maximum never counts.
    if (u32_at(records, at + platform::kProcessorCurrentMhzOffset) == 0) continue;
    largest = std::max(largest, u32_at(records, at + platform::kProcessorMaxMhzOffset));
  }
  if (largest == 0) return std::nullopt;
  return CpuClockInfo{largest};
}

std::optional<CpuClockInfo> cpu_clock() { return cpu_clock(platform::system_power_policy()); }

Json serialize_cpu_clock(const std::optional<CpuClockInfo>& clock) {
  if (!clock) return Json();
  Json out = Json::object();
  out["max_mhz"] = clock->max_mhz;
  return out;
}

}  // namespace zintrel
