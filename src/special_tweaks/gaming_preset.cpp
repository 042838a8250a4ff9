/*
 * Applies and undoes the turbo_gaming preset: two DWORD registry values and the active power plan,
 * snapshotted together as one Composite under kPresetId. apply_turbo_gaming locks the store and
 * reads the current state through read_preset_state. It records that state as the user's snapshot
 * or, through record_for_session, as a session's, and only then writes the values and switches the
 * plan. Both rollbacks end in restore_turbo_gaming_snapshot, which undoes the Composite's entries
 * in reverse through restore_entry. The store's owners map, keyed by kPresetId, ties the snapshot
 * to the session token that made it.
 */
#include "special_tweaks/gaming_preset.h"

#include "registry/registry_access.h"
#include "rollback/session_owner_token.h"
#include "rollback/snapshot_validation.h"
#include "rollback/tweak_sequences.h"
#include "special_tweaks/power_access.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPresetId = "turbo_gaming";

// One registry target of the preset and the DWORD it receives.
struct PresetValue {
  platform::RegistryHive hive;
  std::string_view path;
  std::string_view name;
  std::uint32_t value;
};

constexpr PresetValue kGameDvr{platform::RegistryHive::current_user, "System\\GameConfigStore",
                               "GameDVR_Enabled", 0};
constexpr PresetValue kPrioritySeparation{platform::RegistryHive::local_machine,
                                          "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                                          "Win32PrioritySeparation", 38};

// The hive is stored by its name so that the restore can find the key again. A read error here
// aborts the whole snapshot, so nothing is recorded.
Result<SnapshotEntry> read_registry_entry(const PresetValue& target) {
  auto current = read_registry_value(target.hive, target.path, target.name);
  if (!current.ok()) return Fail(std::move(current).error());
  return SnapshotEntry(RegistrySnapshot{std::string(registry_hive_name(target.hive)),
                                        std::string(target.path), std::string(target.name),
                                        std::move(*current)});
}

// The Composite of the preset: both registry values, then the active plan.
Result<SnapshotEntry> read_preset_state() {
  // The entries go in this order: GameDVR, priority separation, plan. The restore walks them
  // backwards.
  auto game_dvr = read_registry_entry(kGameDvr);
  if (!game_dvr.ok()) return Fail(std::move(game_dvr).error());
  auto separation = read_registry_entry(kPrioritySeparation);
  if (!separation.ok()) return Fail(std::move(separation).error());
  auto plan = active_power_scheme();
  if (!plan.ok()) return Fail(std::move(plan).error());
  return SnapshotEntry(
      SnapshotEntry::Composite{{std::move(*game_dvr), std::move(*separation),
                                SnapshotEntry(SnapshotEntry::PowerScheme{std::move(*plan)})}});
}

// A session's record: the token, the snapshot and its targets checked, then snapshot and owner
// committed in one write.
Status record_for_session(LockedStore& locked, const std::string& token,
                          const SnapshotEntry& snapshot) {
  // Each check returns its failure before the store copy is made, so a malformed token, an invalid
  // snapshot or one whose targets overlap another tweak's leaves the store unchanged.
  if (auto valid = parse_session_owner_token(token); !valid.ok()) return valid;
  if (auto valid = validate_snapshot(kPresetId, snapshot); !valid.ok()) return valid;
  if (auto separate = check_snapshot_overlap(locked, kPresetId, snapshot); !separate.ok()) {
    return separate;
  }
  // Both maps change on a copy that is committed once, so a failed commit stores neither the
  // snapshot nor the owner.
  Store next = locked.store();
  next.snapshots.insert_or_assign(std::string(kPresetId), snapshot);
  next.owners.insert_or_assign(std::string(kPresetId), token);
  return commit_rollback_store(locked, std::move(next));
}

Status write_preset_value(const PresetValue& target) {
  return write_registry_value_verified(target.hive, target.path, target.name,
                                       RegistryValue::dword(target.value));
}

Status restore_entry(const SnapshotEntry& entry) {
  // as() gives a pointer only when the entry holds that kind; read_preset_state produces only
  // these two kinds inside the Composite.
  if (const RegistrySnapshot* value = entry.as<SnapshotEntry::Registry>()) {
    return restore_registry_snapshot(*value);
  }
  if (const SnapshotEntry::PowerScheme* plan = entry.as<SnapshotEntry::PowerScheme>()) {
    return activate_power_scheme_verified(plan->previous_guid,
                                          "the previous power plan could not be verified");
  }
  // This fails only this entry; the caller's loop goes on with the others.
  return Fail("unexpected entry inside Turbo Gaming snapshot");
}

}  // namespace

Result<bool> apply_turbo_gaming(const fs::path& store_path,
                                std::optional<std::string> owner_token) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  // With a token, an existing snapshot means the preset is already applied, by the user or another
  // session, and false tells this session it did not apply it. Without a token, the run continues
  // and save_snapshot deals with the existing snapshot.
  if (owner_token && get_snapshot(*locked, kPresetId)) return false;
  // Read before anything is recorded or written, so the snapshot holds the state from before all
  // three changes.
  auto snapshot = read_preset_state();
  if (!snapshot.ok()) return Fail(std::move(snapshot).error());

  if (owner_token) {
    if (auto recorded = record_for_session(*locked, *owner_token, *snapshot); !recorded.ok()) {
      return Fail(std::move(recorded).error());
    }
  } else {
    if (auto saved = save_snapshot(*locked, kPresetId, std::move(*snapshot)); !saved.ok()) {
      return Fail(std::move(saved).error());
    }
    // A session's preset becomes the user's: the session's end must leave it in place.
    if (auto cleared = clear_session_owner(*locked); !cleared.ok()) {
      return Fail(std::move(cleared).error());
    }
  }

  // Stops at the first failing write. The snapshot is already recorded, so a rollback still
  // restores what was there, including the value just written.
  for (const PresetValue* target : {&kGameDvr, &kPrioritySeparation}) {
    if (auto written = write_preset_value(*target); !written.ok()) {
      return Fail(std::move(written).error());
    }
  }
  // The plan is switched last, after both registry writes succeeded.
  if (auto activated = activate_power_scheme_verified(
          kHighPerformanceScheme,
          "the power plan did not change; the preset snapshot was retained");
      !activated.ok()) {
    return Fail(std::move(activated).error());
  }
  return true;
}

TweakOutcome rollback_turbo_gaming(const fs::path& store_path) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  return restore_turbo_gaming_snapshot(*locked);
}

Result<bool> rollback_turbo_gaming_session(const fs::path& store_path,
                                           std::string_view owner_token) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  // The owner is checked before the snapshot. A missing record or any byte difference in the token
  // returns false with nothing touched.
  const auto owner = locked->store().owners.find(std::string(kPresetId));
  if (owner == locked->store().owners.end() || owner->second != owner_token) return false;
  // An owner record without a snapshot also gives false, with nothing restored.
  if (!get_snapshot(*locked, kPresetId)) return false;
  if (auto restored = restore_turbo_gaming_snapshot(*locked); !restored.ok()) {
    return Fail(std::move(restored).error());
  }
  return true;
}

Result<std::optional<std::string>> turbo_gaming_owner(const fs::path& store_path) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  const auto owner = locked->store().owners.find(std::string(kPresetId));
  // An empty optional means there is no owner record, which is not an error.
  if (owner == locked->store().owners.end()) return std::optional<std::string>();
  return std::optional<std::string>(owner->second);
}

Result<bool> is_turbo_gaming_owner(const fs::path& store_path, std::string_view owner_token) {
  auto owner = turbo_gaming_owner(store_path);
  if (!owner.ok()) return Fail(std::move(owner).error());
  // owner is the Result and *owner the optional. False when there is no record, else an exact
  // string comparison.
  return *owner && **owner == owner_token;
}

Status restore_turbo_gaming_snapshot(LockedStore& locked) {
  // restore_kind refuses a snapshot that is no Composite with this text before the lambda runs.
  return run_rollback_sequence(locked, kPresetId,
                               restore_kind<SnapshotEntry::Composite>(
                                   "unexpected snapshot type for Turbo Gaming",
                                   [](const SnapshotEntry::Composite& composite) -> Status {
                                     std::optional<std::string> first_error;
                                     // Walked in reverse: for this preset's Composite, the plan is
                                     // restored first, then priority separation, then GameDVR.
                                     for (auto entry = composite.entries.rbegin();
                                          entry != composite.entries.rend(); ++entry) {
                                       // The loop never breaks, and only the first error is kept,
                                       // so later failures are absent from the message.
                                       if (auto restored = restore_entry(*entry);
                                           !restored.ok() && !first_error) {
                                         first_error = restored.error();
                                       }
                                     }
                                     if (first_error) return Fail(std::move(*first_error));
                                     return Ok();
                                   }));
}

}  // namespace zintrel
