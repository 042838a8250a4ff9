// What the rollback store tests and their second process agree on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "catalog/registry_tweak_table.h"
#include "registry/registry_access.h"
#include "registry/registry_value.h"
#include "rollback/rollback_store.h"

namespace zintrel::testing {

// A registry-table tweak's snapshot recording `original`.
inline SnapshotEntry row_snapshot(std::string_view id, std::optional<RegistryValue> original) {
  const RegistryTweak* row = find_registry_tweak(id);
  return RegistrySnapshot{std::string(registry_hive_name(row->hive)), std::string(row->key_path),
                          std::string(row->value_name), std::move(original)};
}

// The stores a committing peer writes in turn: each valid, each of another size, so that a file
// cut short or mixed from two of them cannot pass for one.
inline constexpr std::size_t kCommitSequence = 3;
inline Store commit_sequence_store(std::size_t step) {
  Store store;
  switch (step) {
    case 0:
      store.snapshots.insert_or_assign("dark_mode",
                                       row_snapshot("dark_mode", RegistryValue::dword(1)));
      break;
    case 1:
      store.snapshots.insert_or_assign(
          "dark_mode", row_snapshot("dark_mode", RegistryValue::str(std::string(3000, 'x'))));
      store.snapshots.insert_or_assign("show_hidden_files",
                                       row_snapshot("show_hidden_files", std::nullopt));
      break;
    default: break;  // empty
  }
  return store;
}

// The two tweaks the toggling peers share, with the value each holds before any apply.
struct ToggleTarget {
  const RegistryTweak* row;
  RegistryValue original;
};
inline const std::vector<ToggleTarget>& toggle_targets() {
  static const std::vector<ToggleTarget> targets{
      {find_registry_tweak("dark_mode"), RegistryValue::dword(7)},
      {find_registry_tweak("show_hidden_files"), RegistryValue::dword(2)},
  };
  return targets;
}

}  // namespace zintrel::testing
