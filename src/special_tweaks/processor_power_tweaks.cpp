/*
 * Both tweaks read the active plan, record the plan's own AC and DC indexes of each setting they
 * touch, write new values through powercfg, read the overrides back, compare them and then refresh
 * the active scheme. The plan and the values read in read_current reach change through the
 * closures, so the apply sequence has to call read_current first. The rollbacks hand each
 * PowerSettingIndex to restore_power_setting_index and then refresh the active scheme. turbo_boost
 * also accepts a lone index record and refuses the legacy PowerSetting kind.
 */
#include "special_tweaks/processor_power_tweaks.h"

#include <optional>
#include <string>

#include "catalog/processor_power_settings.h"
#include "platform/registry.h"
#include "rollback/tweak_sequences.h"
#include "special_tweaks/power_access.h"
#include "special_tweaks/power_setting_tweaks.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

using PowerSettingIndex = SnapshotEntry::PowerSettingIndex;

// exposes_boost_mode treats the existence of the subkey "<subgroup>\<setting>" under this root as
// the sign that the PC offers the setting.
constexpr std::string_view kPowerSettingsKey =
    "SYSTEM\\CurrentControlSet\\Control\\Power\\PowerSettings\\";

Result<PowerOverride> read_processor_override(const std::string& plan, std::string_view setting) {
  return read_power_override(plan, kProcessorSubgroup, setting);
}

// Both indexes are copied as read, absent ones included, so the rollback deletes an override the
// plan never had instead of writing a value into it.
PowerSettingIndex record_of(const std::string& plan, std::string_view setting,
                            const PowerOverride& before) {
  return {plan, std::string(kProcessorSubgroup), std::string(setting), before.ac_index,
          before.dc_index};
}

// powercfg <switch> <plan> <processor subgroup> <setting> <value>.
Status set_processor_setting(const char* powercfg_switch, const std::string& plan,
                             std::string_view setting, const char* value) {
  return set_power_value_index(powercfg_switch, plan, kProcessorSubgroup, setting, value);
}

// Only an open for read is tried, and any failure to open counts as not exposed.
bool exposes_boost_mode() {
  const std::string key = std::string(kPowerSettingsKey) + std::string(kProcessorSubgroup) + "\\" +
                          std::string(kBoostModeSetting);
  return platform::system_registry()
      .open_key(platform::RegistryHive::local_machine, key, platform::RegistryAccess::read)
      .ok();
}

// Every member is attempted even after a failure, and the scheme is refreshed even when one
// failed; a failed refresh is returned ahead of the first restore error.
Status restore_boost_composite(const SnapshotEntry::Composite& composite) {
  std::optional<std::string> first_error;
  for (const SnapshotEntry& member : composite.entries) {
    const PowerSettingIndex* recorded = member.as<PowerSettingIndex>();
    const Status restored = recorded != nullptr
                                ? restore_power_setting_index(*recorded)
                                : Status(Fail("unexpected snapshot type inside turbo boost"));
    if (!restored.ok() && !first_error) first_error = restored.error();
  }
  if (auto refreshed = refresh_active_power_scheme(); !refreshed.ok()) return refreshed;
  if (first_error) return Fail(std::move(*first_error));
  return Ok();
}

}  // namespace

TweakOutcome apply_turbo_boost(const fs::path& store_path) {
  std::string plan;
  PowerOverride minimum_before;
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    // Checked before anything is read or recorded, so a PC without the setting leaves the store as
    // it was.
    if (!exposes_boost_mode()) {
      return Fail(
          "this PC does not expose the CPU turbo boost setting (common on some VMs, or on "
          "hardware without CPPC/dynamic boost support)");
    }
    auto active = active_power_scheme();
    if (!active.ok()) return Fail(std::move(active).error());
    plan = std::move(*active);
    auto boost = read_processor_override(plan, kBoostModeSetting);
    if (!boost.ok()) return Fail(std::move(boost).error());
    auto minimum = read_processor_override(plan, kMinimumStateSetting);
    if (!minimum.ok()) return Fail(std::move(minimum).error());
    // Kept for the verification: the change writes only the AC side of the minimum state, so its
    // DC side must read back unchanged.
    minimum_before = *minimum;
    return SnapshotEntry(
        SnapshotEntry::Composite{{record_of(plan, kBoostModeSetting, *boost),
                                  record_of(plan, kMinimumStateSetting, *minimum)}});
  };
  const auto change = [&]() -> Status {
    // Each powercfg failure returns at once; the writes made before it stay in place.
    if (auto set = set_processor_setting("/setacvalueindex", plan, kBoostModeSetting, "2");
        !set.ok()) {
      return set;
    }
    if (auto set = set_processor_setting("/setdcvalueindex", plan, kBoostModeSetting, "2");
        !set.ok()) {
      return set;
    }
    if (auto set = set_processor_setting("/setacvalueindex", plan, kMinimumStateSetting, "100");
        !set.ok()) {
      return set;
    }
    auto boost = read_processor_override(plan, kBoostModeSetting);
    if (!boost.ok()) return Fail(std::move(boost).error());
    auto minimum = read_processor_override(plan, kMinimumStateSetting);
    if (!minimum.ok()) return Fail(std::move(minimum).error());
    // For example, if the minimum state read DC 5 before the change, it must now read AC 100 and
    // still DC 5, and boost mode must read 2 on both sides.
    const bool boost_set = boost->ac_index == 2u && boost->dc_index == 2u;
    const bool minimum_set =
        minimum->ac_index == 100u && minimum->dc_index == minimum_before.dc_index;
    if (!boost_set || !minimum_set) {
      return Fail("CPU boost configuration could not be verified; the snapshot was retained");
    }
    // The refresh's status is the result, so a failed refresh fails the apply even though every
    // value was verified.
    return refresh_active_power_scheme();
  };
  return run_apply_sequence(store_path, "turbo_boost", read_current, change);
}

TweakOutcome rollback_turbo_boost(const fs::path& store_path) {
  const auto restore = [](const SnapshotEntry& entry) -> Status {
    // The legacy PowerSetting kind names no plan, so it is refused before anything is written.
    if (entry.as<SnapshotEntry::PowerSetting>() != nullptr) {
      return Fail(
          "This legacy snapshot does not identify its original power plan. Recovery data was "
          "retained for manual review; no settings were changed.");
    }
    // A lone index record is restored directly, without the refresh_active_power_scheme call that
    // the composite path makes.
    if (const PowerSettingIndex* recorded = entry.as<PowerSettingIndex>()) {
      return restore_power_setting_index(*recorded);
    }
    if (const SnapshotEntry::Composite* composite = entry.as<SnapshotEntry::Composite>()) {
      return restore_boost_composite(*composite);
    }
    return Fail("unexpected snapshot type for turbo boost");
  };
  return run_rollback_sequence(store_path, "turbo_boost", restore);
}

TweakOutcome apply_disable_core_parking(const fs::path& store_path) {
  std::string plan;
  PowerOverride before;
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    auto active = active_power_scheme();
    if (!active.ok()) return Fail(std::move(active).error());
    plan = std::move(*active);
    auto current = read_processor_override(plan, kCoreParkingSetting);
    if (!current.ok()) return Fail(std::move(current).error());
    before = *current;
    return SnapshotEntry(record_of(plan, kCoreParkingSetting, before));
  };
  const auto change = [&]() -> Status {
    if (auto set = set_processor_setting("/setacvalueindex", plan, kCoreParkingSetting, "100");
        !set.ok()) {
      return set;
    }
    auto now = read_processor_override(plan, kCoreParkingSetting);
    if (!now.ok()) return Fail(std::move(now).error());
    // Only the AC side is written; the DC index must equal the recorded one, so a DC override that
    // appears or changes fails the check.
    if (now->ac_index != 100u || now->dc_index != before.dc_index) {
      return Fail("core parking configuration could not be verified; the snapshot was retained");
    }
    return refresh_active_power_scheme();
  };
  return run_apply_sequence(store_path, "disable_core_parking", read_current, change);
}

TweakOutcome rollback_disable_core_parking(const fs::path& store_path) {
  return run_rollback_sequence(
      store_path, "disable_core_parking",
      restore_kind<PowerSettingIndex>("unexpected snapshot type for core parking",
                                      [](const PowerSettingIndex& recorded) -> Status {
                                        // A failed restore returns without refreshing; the refresh
                                        // runs only after a successful restore.
                                        if (auto restored = restore_power_setting_index(recorded);
                                            !restored.ok()) {
                                          return restored;
                                        }
                                        return refresh_active_power_scheme();
                                      }));
}

}  // namespace zintrel
