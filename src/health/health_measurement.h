// One health measurement after its inputs are gathered: the score, its time stamp, the
// comparison with the newest earlier snapshot and the new line of the history.
#pragma once

#include <cstdint>
#include <optional>

#include "common/json_write.h"
#include "health/health_history.h"
#include "health/health_report.h"
#include "host/app_handle.h"
#include "platform/registry.h"

namespace zintrel {

struct HealthReportResponse {
  HealthReport report;
  std::uint64_t ts = 0;
  std::optional<HealthComparison> comparison;  // none when the history held no snapshot
};

// The inputs the PC gives directly, added to what the profile and the statistics gave: the
// enabled startup items, the tweaks in effect and the four settings, in this order.
void gather_direct_health_inputs(platform::Registry& registry, HealthInputs& inputs);

// Scores the inputs, takes the time stamp, reads the history, compares its newest snapshot with
// the new one and appends the new one. A failed append only writes "health history: could not
// record this measurement: " and its cause on standard error; nothing here fails.
HealthReportResponse record_health_measurement(const host::AppHandle& app,
                                               const HealthInputs& inputs);

// {"report", "ts", "comparison"}, in order; comparison null when there is none.
Json serialize_health_report_response(const HealthReportResponse& response);

}  // namespace zintrel
