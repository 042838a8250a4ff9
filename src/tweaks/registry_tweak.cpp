/*
 * Gives every row of the registry tweak table one generic apply and rollback on top of the shared
 * store sequences. The apply builds two closures over the row. One reads the current value into a
 * registry snapshot. The other writes the row's value with verification. run_apply_sequence
 * decides when each runs under the store. The rollback hands run_rollback_sequence a restorer that
 * accepts only registry snapshots. Each operation has an overload on platform::system_registry(),
 * and one that takes any Registry.
 */
#include "tweaks/registry_tweak.h"

#include <string>

#include "registry/registry_access.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {
namespace fs = std::filesystem;

TweakOutcome apply_registry_tweak(platform::Registry& registry, const RegistryTweak& row,
                                  const fs::path& store_path) {
  // The hive is stored by name, together with path and value name. The snapshot alone is then
  // enough to locate the value at rollback.
  const auto read_current = [&]() -> Result<SnapshotEntry> {
    auto current = read_registry_value(registry, row.hive, row.key_path, row.value_name);
    // A failed read ends the apply before anything is recorded or written.
    if (!current.ok()) return Fail(std::move(current).error());
    return SnapshotEntry(RegistrySnapshot{.hive = std::string(registry_hive_name(row.hive)),
                                          .path = std::string(row.key_path),
                                          .name = std::string(row.value_name),
                                          .original_value = std::move(current).value()});
  };
  // Both closures capture by reference. They are valid only during run_apply_sequence, which is
  // the only place they are called.
  const auto change = [&]() {
    return write_registry_value_verified(registry, row.hive, row.key_path, row.value_name,
                                         row.value);
  };
  return run_apply_sequence(store_path, row.id, read_current, change);
}

TweakOutcome apply_registry_tweak(const RegistryTweak& row, const fs::path& store_path) {
  return apply_registry_tweak(platform::system_registry(), row, store_path);
}

TweakOutcome rollback_registry_tweak(platform::Registry& registry, const RegistryTweak& row,
                                     const fs::path& store_path) {
  // A snapshot of any other kind yields the type-mismatch text instead of being restored.
  return run_rollback_sequence(
      store_path, row.id,
      restore_kind<RegistrySnapshot>("unexpected snapshot type for a registry tweak",
                                     [&](const RegistrySnapshot& recorded) {
                                       // Only the recorded snapshot is passed on, not the row's
                                       // hive, key or name. The rollback therefore acts on the
                                       // location that was saved.
                                       return restore_registry_snapshot(registry, recorded);
                                     }));
}

TweakOutcome rollback_registry_tweak(const RegistryTweak& row, const fs::path& store_path) {
  return rollback_registry_tweak(platform::system_registry(), row, store_path);
}

}  // namespace zintrel
