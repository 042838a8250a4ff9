#include "special_tweaks/power_plan_tweak.h"

#include "rollback/tweak_sequences.h"
#include "special_tweaks/power_access.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPowerPlanId = "power_plan_performance";

}  // namespace

TweakOutcome apply_power_plan_performance(const fs::path& store_path) {
  const auto read_current = []() -> Result<SnapshotEntry> {
    auto active = active_power_scheme();
    if (!active.ok()) return Fail(std::move(active).error());
    return SnapshotEntry(SnapshotEntry::PowerScheme{std::move(*active)});
  };
  const auto change = [] {
    return activate_power_scheme_verified(kHighPerformanceScheme,
                                          "the selected power plan could not be verified");
  };
  return run_apply_sequence(store_path, kPowerPlanId, read_current, change);
}

TweakOutcome rollback_power_plan_performance(const fs::path& store_path) {
  return run_rollback_sequence(store_path, kPowerPlanId,
                               restore_kind<SnapshotEntry::PowerScheme>(
                                   "unexpected snapshot type for the power plan",
                                   [](const SnapshotEntry::PowerScheme& recorded) {
                                     return activate_power_scheme_verified(
                                         recorded.previous_guid,
                                         "the previous power plan could not be verified");
                                   }));
}

}  // namespace zintrel
