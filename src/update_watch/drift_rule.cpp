/*
 * Compares each registry-table row's live value with the value the row sets, for applied ids only.
 * The per-row outcomes are then folded into the reply record, which serialize_drift_check_result
 * turns into JSON. Only differs outcomes reach reverted; not_applied and unreadable rows are
 * dropped there.
 */
#include "update_watch/drift_rule.h"

#include "common/json.h"
#include "registry/registry_access.h"

namespace zintrel {

std::vector<TweakDrift> find_reverted_tweaks(const std::set<std::string>& applied,
                                             std::span<const RegistryTweak> table,
                                             platform::Registry& registry) {
  std::vector<TweakDrift> outcomes;
  // Exactly one outcome is pushed per row, so this reserve covers the whole result.
  outcomes.reserve(table.size());
  for (const RegistryTweak& row : table) {
    // The id is copied into a std::string for the lookup in a set of std::string.
    if (!applied.contains(std::string(row.id))) {
      outcomes.push_back({row.id, DriftOutcome::not_applied});
      continue;
    }
    auto live = read_registry_value(registry, row.hive, row.key_path, row.value_name);
    // A failed read leaves this as unreadable, which build_drift_check_result never puts into
    // reverted.
    DriftOutcome outcome = DriftOutcome::unreadable;
    if (live.ok()) {
      // RegistryValue equality also tells the two kinds apart.
      outcome = *live == row.value ? DriftOutcome::matches : DriftOutcome::differs;
    }
    outcomes.push_back({row.id, outcome});
  }
  return outcomes;
}

std::vector<TweakDrift> find_reverted_tweaks(const std::set<std::string>& applied,
                                             std::span<const RegistryTweak> table) {
  return find_reverted_tweaks(applied, table, platform::system_registry());
}

DriftCheckResult build_drift_check_result(const std::optional<PatchLevel>& previous,
                                          const PatchLevel& current,
                                          std::span<const TweakDrift> outcomes) {
  DriftCheckResult result;
  // With no stored level, windows_updated is false and previous_patch stays empty. For example,
  // previous nullopt and current 22631.4037 give false, and the JSON reply shows previousPatch as
  // null.
  result.windows_updated = previous.has_value() && *previous != current;
  if (previous) result.previous_patch = patch_level_text(*previous);
  result.current_patch = patch_level_text(current);
  for (const TweakDrift& drift : outcomes) {
    if (drift.outcome == DriftOutcome::differs) result.reverted.emplace_back(drift.id);
  }
  return result;
}

Json serialize_drift_check_result(const DriftCheckResult& result) {
  Json json = Json::object();
  json["windowsUpdated"] = result.windows_updated;
  // A missing level is written as JSON null rather than omitting the key, so all four keys are
  // always present.
  json["previousPatch"] = result.previous_patch ? Json(*result.previous_patch) : Json();
  json["currentPatch"] = result.current_patch;
  json["reverted"] = result.reverted;
  return json;
}

}  // namespace zintrel
