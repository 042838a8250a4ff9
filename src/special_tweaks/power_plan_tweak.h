// power_plan_performance: makes High performance the active power plan, recording the plan that
// was active as a PowerScheme snapshot (target "scheme", which the gaming preset's plan entry
// shares, so the two are never applied together). Both directions go through powercfg and
// verify the active plan afterwards.
#pragma once

#include <filesystem>

#include "rollback/tweak_sequences.h"

namespace zintrel {

// The common apply sequence: the active plan recorded (the first snapshot kept when applied
// again), then powercfg "/setactive" High performance, then "the selected power plan could not be
// verified" unless it is active. A failure after the record keeps the snapshot.
[[nodiscard]] TweakOutcome apply_power_plan_performance(const std::filesystem::path& store_path);

// The common rollback sequence: the recorded plan activated again ("the previous power plan could
// not be verified" unless it then is the active one), then the snapshot removed.
[[nodiscard]] TweakOutcome rollback_power_plan_performance(const std::filesystem::path& store_path);

}  // namespace zintrel
