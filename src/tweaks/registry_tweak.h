// The one apply and the one rollback that serve every row of the registry tweak table: each row
// sets one registry value to one fixed value.
#pragma once

#include <filesystem>

#include "catalog/registry_tweak_table.h"
#include "platform/registry.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// Records the row's value as it is now under the row's id (a `Registry` snapshot; null when the
// value or its key is missing), then writes the row's value and reads it back. The store's lock
// is held throughout. Errors, each ending the apply:
//  - the store's open text, or the read's text (for example "unsupported original registry type;
//    the value was not changed"): nothing recorded or changed;
//  - the text of save_snapshot: nothing changed. An id that already holds a snapshot of the same
//    value keeps it (the state before the first apply) and the value is written again;
//  - the text of write_registry_value_verified: the snapshot stays, so the tweak counts as
//    applied and its rollback puts the recorded value back.
[[nodiscard]] TweakOutcome apply_registry_tweak(platform::Registry& registry,
                                                const RegistryTweak& row,
                                                const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome apply_registry_tweak(const RegistryTweak& row,
                                                const std::filesystem::path& store_path);

// Puts back what the row's snapshot recorded, at the hive, key and name stored in the snapshot:
// the recorded value written and verified, or a value that did not exist deleted (its key stays).
// Then the id leaves the store. Errors: the common rollback texts of the store ("no saved
// snapshot: the tweak does not appear to be applied", ...), "unexpected snapshot type for a
// registry tweak", the text of restore_registry_snapshot (the snapshot stays, so the rollback can
// be repeated), or the final commit's text.
[[nodiscard]] TweakOutcome rollback_registry_tweak(platform::Registry& registry,
                                                   const RegistryTweak& row,
                                                   const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_registry_tweak(const RegistryTweak& row,
                                                   const std::filesystem::path& store_path);

}  // namespace zintrel
