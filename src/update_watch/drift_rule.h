// Which applied registry-table tweaks a Windows update put back, and the check's reply record.
// Only the registry table is watched: the power-setting rows and the tweaks with their own logic
// are never reported, whatever their state.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/registry_tweak_table.h"
#include "common/json_write.h"
#include "platform/registry.h"
#include "update_watch/patch_level.h"

namespace zintrel {

enum class DriftOutcome {
  not_applied,  // nothing was read
  matches,      // the live value is the one the tweak sets
  differs,      // another value, another kind (number against text), or the value or key missing
  unreadable,   // reading failed, e.g. a value of an unsupported type; never reported
};

struct TweakDrift {
  std::string_view id;
  DriftOutcome outcome = DriftOutcome::not_applied;
};

// One outcome per row of `table`, in table order. Numbers compare by value, texts byte for byte.
std::vector<TweakDrift> find_reverted_tweaks(const std::set<std::string>& applied,
                                             std::span<const RegistryTweak> table,
                                             platform::Registry& registry);
std::vector<TweakDrift> find_reverted_tweaks(const std::set<std::string>& applied,
                                             std::span<const RegistryTweak> table);

struct DriftCheckResult {
  bool windows_updated = false;               // a level was stored and differs from the current
  std::optional<std::string> previous_patch;  // text form of the stored level
  std::string current_patch;
  std::vector<std::string> reverted;  // ids of the rows that differ, in table order

  friend bool operator==(const DriftCheckResult&, const DriftCheckResult&) = default;
};

DriftCheckResult build_drift_check_result(const std::optional<PatchLevel>& previous,
                                          const PatchLevel& current,
                                          std::span<const TweakDrift> outcomes);

// {"windowsUpdated", "previousPatch" (null when none), "currentPatch", "reverted"}, in that order.
Json serialize_drift_check_result(const DriftCheckResult& result);

}  // namespace zintrel
