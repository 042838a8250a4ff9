// What the snapshot suites share: short builders for entries and a printer that shows an entry
// as its JSON, so a failed comparison says which field differs.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "rollback/snapshot_entry.h"

namespace zintrel {

inline void PrintTo(const SnapshotEntry& entry, std::ostream* out) {
  Result<std::string> text = write_json(serialize_snapshot_entry(entry), JsonLayout::compact);
  *out << (text.ok() ? text.value() : text.error());
}

namespace snapshot_test {

inline SnapshotEntry registry(std::string hive, std::string path, std::string name,
                              std::optional<RegistryValue> original = std::nullopt) {
  return SnapshotEntry::Registry{std::move(hive), std::move(path), std::move(name),
                                 std::move(original)};
}

inline SnapshotEntry composite(std::vector<SnapshotEntry> entries) {
  return SnapshotEntry::Composite{std::move(entries)};
}

inline SnapshotEntry power_index(std::string scheme, std::string subgroup, std::string setting,
                                 std::optional<std::uint32_t> ac = std::nullopt,
                                 std::optional<std::uint32_t> dc = std::nullopt) {
  return SnapshotEntry::PowerSettingIndex{std::move(scheme), std::move(subgroup),
                                          std::move(setting), ac, dc};
}

inline SnapshotEntry power_scheme(std::string guid) {
  return SnapshotEntry::PowerScheme{std::move(guid)};
}

}  // namespace snapshot_test
}  // namespace zintrel
