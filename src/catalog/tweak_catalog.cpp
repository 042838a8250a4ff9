/*
 * Turns the three tweak tables into the descriptors the tweak list shows, and writes each one as
 * JSON. Registry and power rows are described with their one change at once, and special rows with
 * none. describe_tweak_catalog then fills the empty change lists from special_tweak_changes, so
 * all three table walks must finish before that pass. The caller's set of applied ids is only
 * read, with one exact lookup per tweak. The scan list is a fixed set of ids, checked against the
 * registry table's rows and three special ids.
 */
#include "catalog/tweak_catalog.h"

#include <array>

#include "catalog/power_tweak_table.h"
#include "catalog/special_tweak_table.h"
#include "common/json.h"
#include "registry/registry_access.h"

namespace zintrel {
namespace {

constexpr std::string_view kSpecialHive = "—";  // U+2014, three bytes in UTF-8
constexpr std::string_view kPowerHive = "Windows API";

// Only searched by is_scan_relevant, so its order does not matter: scan_relevant_ids takes its
// order from the table and from its own fixed list.
constexpr std::array<std::string_view, 11> kScanRelevantIds = {
    "network_latency",
    "priority_separation",
    "system_responsiveness",
    "disable_startup_delay",
    "power_plan_performance",
    "disable_background_apps",
    "hardware_gpu_scheduling",
    "disable_power_throttling",
    "network_throttling_index",
    "disable_delivery_optimization",
    "disable_windows_search_service",
};

// A std::set<std::string> with the default comparator cannot be searched with a string_view, so
// the id is first copied into a temporary string.
bool contains(const std::set<std::string>& ids, std::string_view id) {
  return ids.find(std::string(id)) != ids.end();
}

// Changes are left empty so that the later pass in describe_tweak_catalog can fill them from the
// special summaries.
TweakDescriptor describe_special_tweak(const SpecialTweak& row,
                                       const std::set<std::string>& applied_ids) {
  return TweakDescriptor{
      .id = std::string(row.id),
      .name = std::string(row.name),
      .description = std::string(row.description),
      .category = row.category,
      .hive = std::string(kSpecialHive),
      .requires_admin = row.requires_admin,
      .applied = contains(applied_ids, row.id),
      .changes = {},
  };
}

TweakDescriptor describe_power_tweak(const PowerTweak& row,
                                     const std::set<std::string>& applied_ids) {
  // Example: value 100 gives "Current plan; subgroup <subgroup guid>; setting <setting guid>; AC
  // index 100. Battery policy unchanged. ..."; the program field names the API call, not an
  // executable.
  std::string arguments = "Current plan; subgroup " + std::string(row.subgroup_guid) +
                          "; setting " + std::string(row.setting_guid) + "; AC index " +
                          std::to_string(row.value) +
                          ". Battery policy unchanged. Restore writes the prior effective AC "
                          "value as an explicit plan value, including when it was inherited. "
                          "Refresh with PowerSetActiveScheme only if this plan remains active.";
  return TweakDescriptor{
      .id = std::string(row.id),
      .name = std::string(row.title),
      .description = std::string(row.description),
      // The rows that need cores of different efficiency classes are shown with the gaming tweaks.
      .category = row.needs_efficiency_classes ? TweakCategory::gaming : TweakCategory::performance,
      .hive = std::string(kPowerHive),
      .requires_admin = true,
      .applied = contains(applied_ids, row.id),
      .changes = {PlannedChange::Command{.program = "PowerWriteACValueIndex",
                                         .arguments = std::move(arguments)}},
  };
}

}  // namespace

// Unlike the special and power descriptors, the hive field holds the hive's own name, and the
// single change uses the full key path, built as hive name, backslash, key path.
TweakDescriptor describe_registry_tweak(const RegistryTweak& row,
                                        const std::set<std::string>& applied_ids) {
  const std::string path =
      std::string(registry_hive_name(row.hive)) + "\\" + std::string(row.key_path);
  return TweakDescriptor{
      .id = std::string(row.id),
      .name = std::string(row.title),
      .description = std::string(row.description),
      .category = row.category,
      .hive = std::string(registry_hive_name(row.hive)),
      .requires_admin = row.requires_admin,
      .applied = contains(applied_ids, row.id),
      .changes = {registry_change(path, row.value_name, row.value)},
  };
}

std::vector<TweakDescriptor> describe_tweak_catalog(const std::set<std::string>& applied_ids) {
  std::vector<TweakDescriptor> list;
  // Reserving the three table sizes together means the pushes below never reallocate.
  list.reserve(registry_tweak_catalog().size() + special_tweak_table().size() +
               power_tweak_table().size());
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    list.push_back(describe_registry_tweak(row, applied_ids));
  }
  for (const SpecialTweak& row : special_tweak_table()) {
    list.push_back(describe_special_tweak(row, applied_ids));
  }
  for (const PowerTweak& row : power_tweak_table()) {
    list.push_back(describe_power_tweak(row, applied_ids));
  }
  // Only the special tweaks arrive here without changes; their summaries are kept apart.
  for (TweakDescriptor& descriptor : list) {
    // Registry and power descriptors always carry exactly one change, so only special ids reach
    // special_tweak_changes; those that list nothing stay empty.
    if (descriptor.changes.empty()) descriptor.changes = special_tweak_changes(descriptor.id);
  }
  return list;
}

Json serialize_tweak_descriptor(const TweakDescriptor& descriptor) {
  // The changes are serialized first, each through serialize_planned_change, and are moved in as
  // the last key.
  Json changes = Json::array();
  for (const PlannedChange& change : descriptor.changes) {
    changes.push_back(serialize_planned_change(change));
  }
  Json out = Json::object();
  out["id"] = descriptor.id;
  out["name"] = descriptor.name;
  out["description"] = descriptor.description;
  out["category"] = tweak_category_name(descriptor.category);
  out["hive"] = descriptor.hive;
  out["requires_admin"] = descriptor.requires_admin;
  out["applied"] = descriptor.applied;
  out["changes"] = std::move(changes);
  return out;
}

bool is_scan_relevant(std::string_view id) {
  for (std::string_view relevant : kScanRelevantIds) {
    if (relevant == id) return true;
  }
  return false;
}

std::vector<std::string> scan_relevant_ids() {
  std::vector<std::string> ids;
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    if (is_scan_relevant(row.id)) ids.emplace_back(row.id);
  }
  // All three of these ids are in kScanRelevantIds, so each is appended on every call, after the
  // table's ids.
  for (std::string_view id :
       {"power_plan_performance", "network_latency", "disable_windows_search_service"}) {
    if (is_scan_relevant(id)) ids.emplace_back(id);
  }
  return ids;
}

}  // namespace zintrel
