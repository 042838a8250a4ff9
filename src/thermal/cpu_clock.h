// The processor's highest rated clock, from Windows' processor power records.
#pragma once

#include <cstdint>
#include <optional>

#include "common/json_write.h"
#include "platform/power_policy.h"

namespace zintrel {

struct CpuClockInfo {
  std::uint32_t max_mhz = 0;
  friend bool operator==(const CpuClockInfo&, const CpuClockInfo&) = default;
};

// One zeroed record per logical processor (a count of 0 taken as 1) handed to
// CallNtPowerInformation; among the records that report a current clock, the largest maximum.
// None when the call fails, no record reports a current clock, or the largest maximum is 0.
std::optional<CpuClockInfo> cpu_clock(platform::PowerPolicy& policy);
std::optional<CpuClockInfo> cpu_clock();  // on the system's power policy

// {"max_mhz": n}, or null when the clock is not known.
Json serialize_cpu_clock(const std::optional<CpuClockInfo>& clock);

}  // namespace zintrel
