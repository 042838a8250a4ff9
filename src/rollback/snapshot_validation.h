// What a saved snapshot may name. The rollback store is an ordinary file in the user's data folder
// and a restore acts on whatever a snapshot names, so every snapshot is confined to the kinds and
// targets its tweak is known to change before it is recorded or restored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "rollback/snapshot_entry.h"

namespace zintrel {

// Success when `entry` is a snapshot the tweak `tweak_id` records: the power-setting table's
// rows, then the registry table's rows, then the tweaks with their own logic; any other id is
// refused. Every refusal reads "snapshot for <id> has an unexpected type or target; no changes
// were made". Names of Windows things (hives, key paths, value names, GUIDs) compare ignoring
// ASCII case only. Pure.
[[nodiscard]] Status validate_snapshot(std::string_view tweak_id, const SnapshotEntry& entry);

// Whether `text` is a GUID of five groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by "-",
// optionally inside one pair of braces.
bool is_guid(std::string_view text);

// The targets `entry` touches, as normalised keys: registry values, created keys and power
// settings lower-cased ("reg:hive:path:name", "key:hive:path", "power:scheme:subgroup:setting"),
// "dns:", "service:" and "tcp:" with the recorded name, "scheme" for the active plan and
// "legacy-boost" for the old boost snapshot. One key per entry; a composite gives its members'
// keys (nested ones too) sorted in ascending byte order, duplicates kept.
std::vector<std::string> snapshot_targets(const SnapshotEntry& entry);

}  // namespace zintrel
