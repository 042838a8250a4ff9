#include "special_tweaks/power_setting_tweaks.h"

#include <string>

#include "catalog/power_tweak_table.h"
#include "rollback/tweak_sequences.h"
#include "special_tweaks/power_access.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

using PowerAcSetting = SnapshotEntry::PowerAcSetting;
using PowerSettingIndex = SnapshotEntry::PowerSettingIndex;

// Deletes one override value so that the plan inherits the setting's default again.
Status remove_override_value(platform::Registry& registry, const PowerSettingIndex& recorded,
                             std::string_view name) {
  auto key = registry.open_key(
      platform::RegistryHive::local_machine,
      power_override_key(recorded.scheme_guid, recorded.subgroup_guid, recorded.setting_guid),
      platform::RegistryAccess::query_and_set);
  if (!key.ok()) {
    if (key.error().is_not_found()) return Ok();
    return Fail("could not open power override: " + key.error().text());
  }
  if (auto removed = (*key)->delete_value(name); !removed.ok() && !removed.error().is_not_found()) {
    return Fail("could not remove power override: " + removed.error().text());
  }
  return Ok();
}

Status restore_side(platform::Registry& registry, const PowerSettingIndex& recorded,
                    const std::optional<std::uint32_t>& index, const char* powercfg_switch,
                    const char* value_name) {
  if (!index) return remove_override_value(registry, recorded, value_name);
  return set_power_value_index(powercfg_switch, recorded.scheme_guid, recorded.subgroup_guid,
                               recorded.setting_guid, std::to_string(*index));
}

}  // namespace

TweakOutcome apply_power_tweak(platform::PowerPolicy& policy, const fs::path& store_path,
                               std::string_view tweak_id) {
  const PowerTweak* row = find_power_tweak(tweak_id);
  if (row == nullptr) return Fail("Unknown power tweak");
  std::string plan;
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    auto active = query_active_scheme(policy);
    if (!active.ok()) return Fail(std::move(active).error());
    plan = std::move(*active);
    if (auto supported = check_power_setting_supported(policy, plan, *row); !supported.ok()) {
      return Fail(std::move(supported).error());
    }
    auto current = read_ac_power_index(policy, plan, *row);
    if (!current.ok()) return Fail(std::move(current).error());
    return SnapshotEntry(PowerAcSetting{plan, std::string(row->subgroup_guid),
                                        std::string(row->setting_guid), *current});
  };
  const auto change = [&]() -> Status {
    if (auto written = write_ac_power_index(policy, plan, *row, row->value); !written.ok()) {
      return written;
    }
    auto now = read_ac_power_index(policy, plan, *row);
    if (!now.ok()) return Fail(std::move(now).error());
    if (*now != row->value) {
      return Fail("Power setting verification failed; recovery data was retained");
    }
    return reactivate_scheme_if_active(policy, plan);
  };
  return run_apply_sequence(store_path, row->id, read_current, change);
}

TweakOutcome apply_power_tweak(const fs::path& store_path, std::string_view tweak_id) {
  return apply_power_tweak(platform::system_power_policy(), store_path, tweak_id);
}

TweakOutcome rollback_power_tweak(platform::PowerPolicy& policy, const fs::path& store_path,
                                  std::string_view tweak_id) {
  const PowerTweak* row = find_power_tweak(tweak_id);
  if (row == nullptr) return Fail("Unknown power tweak");
  const auto restore = [&](const PowerAcSetting& recorded) -> Status {
    if (auto written =
            write_ac_power_index(policy, recorded.scheme_guid, *row, recorded.original_value);
        !written.ok()) {
      return written;
    }
    auto now = read_ac_power_index(policy, recorded.scheme_guid, *row);
    if (!now.ok()) return Fail(std::move(now).error());
    if (*now != recorded.original_value) {
      return Fail("Power restoration could not be verified; recovery data was retained");
    }
    return reactivate_scheme_if_active(policy, recorded.scheme_guid);
  };
  return run_rollback_sequence(store_path, row->id,
                               restore_kind<PowerAcSetting>("Unexpected power snapshot", restore));
}

TweakOutcome rollback_power_tweak(const fs::path& store_path, std::string_view tweak_id) {
  return rollback_power_tweak(platform::system_power_policy(), store_path, tweak_id);
}

Status restore_power_setting_index(platform::Registry& registry,
                                   const PowerSettingIndex& recorded) {
  if (auto ac =
          restore_side(registry, recorded, recorded.ac_index, "/setacvalueindex", "ACSettingIndex");
      !ac.ok()) {
    return ac;
  }
  if (auto dc =
          restore_side(registry, recorded, recorded.dc_index, "/setdcvalueindex", "DCSettingIndex");
      !dc.ok()) {
    return dc;
  }
  auto now = read_power_override(registry, recorded.scheme_guid, recorded.subgroup_guid,
                                 recorded.setting_guid);
  if (!now.ok()) return Fail(std::move(now).error());
  if (now->ac_index != recorded.ac_index || now->dc_index != recorded.dc_index) {
    return Fail("power setting restoration could not be verified; the snapshot was retained");
  }
  return refresh_active_power_scheme();
}

Status restore_power_setting_index(const PowerSettingIndex& recorded) {
  return restore_power_setting_index(platform::system_registry(), recorded);
}

}  // namespace zintrel
