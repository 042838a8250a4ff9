/*
 * Each group tweak is a table row naming a hive, a key path and the values to write. The apply
 * reads every named value into a RegistrySnapshot, packs them into one Composite in row order,
 * then writes each new value with verification, stopping at the first failure. The rollback walks
 * the Composite in the same order and restores each entry through restore_registry_snapshot. The
 * public functions look up their row by a fixed id and use the system registry. Three of the
 * rollbacks take the snapshot's id from the caller, while the row still comes from the fixed id.
 */
#include "special_tweaks/registry_group_tweaks.h"

#include <cassert>
#include <string>

#include "registry/registry_access.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// Every id passed here is expected to be a row of the table; the assert checks that in builds
// where asserts are enabled.
const RegistryGroupTweak& row_of(std::string_view id) {
  const RegistryGroupTweak* row = find_registry_group_tweak(id);
  assert(row != nullptr);
  return *row;
}

// The store id is kept apart from the row, so a snapshot saved under another id can be restored;
// the row's kind_noun builds the wrong-kind text, "unexpected snapshot type for <kind_noun>".
TweakOutcome rollback_group_saved_under(platform::Registry& registry, const RegistryGroupTweak& row,
                                        std::string_view tweak_id, const fs::path& store_path) {
  const std::string wrong_kind = "unexpected snapshot type for " + std::string(row.kind_noun);
  return run_rollback_sequence(
      store_path, tweak_id,
      restore_kind<SnapshotEntry::Composite>(
          wrong_kind, [&](const SnapshotEntry::Composite& recorded) -> Status {
            // Stops at the first entry that fails: entries before it are already restored and
            // later ones are left untouched.
            for (const SnapshotEntry& entry : recorded.entries) {
              // Validation admits only Registry entries here; anything else is no group of ours.
              const RegistrySnapshot* value = entry.as<RegistrySnapshot>();
              if (value == nullptr) return Fail(wrong_kind);
              if (auto restored = restore_registry_snapshot(registry, *value); !restored.ok()) {
                return restored;
              }
            }
            return Ok();
          }));
}

}  // namespace

TweakOutcome apply_registry_group_tweak(platform::Registry& registry, const RegistryGroupTweak& row,
                                        const fs::path& store_path) {
  // One read per row value; any read failure returns before a snapshot entry is built.
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    SnapshotEntry::Composite group;
    for (const RegistryGroupValue& value : row.values) {
      auto current = read_registry_value(registry, row.hive, row.key_path, value.name);
      if (!current.ok()) return Fail(std::move(current).error());
      // The hive is stored by name along with the path and value name, so each entry carries where
      // it was read from and restore_registry_snapshot needs no row to find it.
      group.entries.emplace_back(RegistrySnapshot{.hive = std::string(registry_hive_name(row.hive)),
                                                  .path = std::string(row.key_path),
                                                  .name = std::string(value.name),
                                                  .original_value = std::move(current).value()});
    }
    return SnapshotEntry(std::move(group));
  };
  const auto change = [&]() -> Status {
    // Writes in row order and returns the first failure; values written before it stay written.
    for (const RegistryGroupValue& value : row.values) {
      if (auto written = write_registry_value_verified(registry, row.hive, row.key_path, value.name,
                                                       value.value);
          !written.ok()) {
        return written;
      }
    }
    return Ok();
  };
  // The row's own id keys the snapshot, and it is the same id that rollback_registry_group_tweak
  // reads back.
  return run_apply_sequence(store_path, row.id, read_current, change);
}

TweakOutcome rollback_registry_group_tweak(platform::Registry& registry,
                                           const RegistryGroupTweak& row,
                                           const fs::path& store_path) {
  return rollback_group_saved_under(registry, row, row.id, store_path);
}

TweakOutcome apply_games_task_priority(const fs::path& store_path) {
  return apply_registry_group_tweak(platform::system_registry(), row_of("games_task_priority"),
                                    store_path);
}
// tweak_id chooses which stored snapshot is restored; only the wrong-kind text still comes from
// this row.
TweakOutcome rollback_games_task_priority(const fs::path& store_path, std::string_view tweak_id) {
  return rollback_group_saved_under(platform::system_registry(), row_of("games_task_priority"),
                                    tweak_id, store_path);
}

TweakOutcome apply_disable_activity_history(const fs::path& store_path) {
  return apply_registry_group_tweak(platform::system_registry(), row_of("disable_activity_history"),
                                    store_path);
}
// Like the rollback above, this takes the snapshot's id from the caller, while the row is fixed.
TweakOutcome rollback_disable_activity_history(const fs::path& store_path,
                                               std::string_view tweak_id) {
  return rollback_group_saved_under(platform::system_registry(), row_of("disable_activity_history"),
                                    tweak_id, store_path);
}

TweakOutcome apply_disable_typing_personalization(const fs::path& store_path) {
  return apply_registry_group_tweak(platform::system_registry(),
                                    row_of("disable_typing_personalization"), store_path);
}
TweakOutcome rollback_disable_typing_personalization(const fs::path& store_path,
                                                     std::string_view tweak_id) {
  return rollback_group_saved_under(platform::system_registry(),
                                    row_of("disable_typing_personalization"), tweak_id, store_path);
}

TweakOutcome apply_reduce_input_lag(const fs::path& store_path) {
  return apply_registry_group_tweak(platform::system_registry(), row_of("reduce_input_lag"),
                                    store_path);
}
// This rollback and the one for reduce_keyboard_delay use their row's own id, the same id their
// apply saved under.
TweakOutcome rollback_reduce_input_lag(const fs::path& store_path) {
  return rollback_registry_group_tweak(platform::system_registry(), row_of("reduce_input_lag"),
                                       store_path);
}

TweakOutcome apply_reduce_keyboard_delay(const fs::path& store_path) {
  return apply_registry_group_tweak(platform::system_registry(), row_of("reduce_keyboard_delay"),
                                    store_path);
}
TweakOutcome rollback_reduce_keyboard_delay(const fs::path& store_path) {
  return rollback_registry_group_tweak(platform::system_registry(), row_of("reduce_keyboard_delay"),
                                       store_path);
}

}  // namespace zintrel
