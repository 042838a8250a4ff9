// The catalogue of every tweak the program offers, as the tweak list shows it: 61 descriptors, in
// this order: the 42 rows of the registry tweak table, the 14 tweaks with their own logic, the 5
// rows of the power-setting table. Nothing here reads the rollback store or the system; the
// caller passes the set of applied ids.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/planned_change.h"
#include "catalog/registry_tweak_table.h"
#include "catalog/tweak_category.h"
#include "common/json_write.h"

namespace zintrel {

struct TweakDescriptor {
  std::string id;
  std::string name;
  std::string description;
  TweakCategory category = TweakCategory::performance;
  // "HKLM" or "HKCU" for a registry-table tweak, "—" (U+2014) for a tweak with its own logic,
  // "Windows API" for a power-setting tweak.
  std::string hive;
  bool requires_admin = false;
  bool applied = false;                // the rollback store holds a snapshot under `id`
  std::vector<PlannedChange> changes;  // possibly empty

  friend bool operator==(const TweakDescriptor&, const TweakDescriptor&) = default;
};

// The descriptor of one registry-table row: its texts, category and rights flag, its hive's name
// and the one registry change it makes. `applied` is membership of the id (exact comparison).
TweakDescriptor describe_registry_tweak(const RegistryTweak& row,
                                        const std::set<std::string>& applied_ids);

// All 61 descriptors in catalogue order, `applied` set from `applied_ids` (exact comparison; ids
// in the set that name no tweak are ignored).
std::vector<TweakDescriptor> describe_tweak_catalog(const std::set<std::string>& applied_ids);

// The JSON form: exactly id, name, description, category (its lower-case name), hive,
// requires_admin, applied (booleans) and changes (serialize_planned_change each), in this order.
// Writing it fails only when a text is not valid UTF-8 (write_json's error).
Json serialize_tweak_descriptor(const TweakDescriptor& descriptor);

// Whether the scan proposes the tweak. Depends on the id alone (exact comparison), never on the
// machine or the store.
bool is_scan_relevant(std::string_view id);

// The ids the scan proposes: the scan-relevant registry-table ids in table order, then
// `power_plan_performance`, `network_latency` and `disable_windows_search_service`. The same
// eleven ids on every machine.
std::vector<std::string> scan_relevant_ids();

}  // namespace zintrel
