#include "rollback/snapshot_validation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "catalog/power_tweak_table.h"
#include "catalog/processor_power_settings.h"
#include "catalog/registry_group_table.h"
#include "catalog/registry_tweak_table.h"
#include "common/hex.h"
#include "common/text.h"
#include "registry/registry_access.h"

namespace zintrel {
namespace {

using Entry = SnapshotEntry;
using Predicate = std::function<bool(const Entry&)>;

constexpr std::string_view kTcpInterfacesPrefix =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

bool same_name(std::string_view a, std::string_view b) { return equals_ignoring_ascii_case(a, b); }

int digit_value(char c, unsigned base) {
  const int value = hex_digit_value(c);
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// Decimal digits with an optional "+", or "0x", an optional "+" and hexadecimal digits; at
// most 0xFFFFFFFF either way, leading zeros allowed.
bool is_number_text(std::string_view text) {
  unsigned base = 10;
  if (text.starts_with("0x")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = digit_value(c, base);
    if (digit < 0) return false;
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFu) return false;
  }
  return true;
}

// Four numbers 0 to 255 joined by single dots, without leading zeros.
bool is_ipv4_text(std::string_view text) {
  if (text.size() > 15) return false;
  int parts = 0;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty() || part.size() > 3) return false;
    if (part.size() > 1 && part.front() == '0') return false;
    unsigned value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// The hive is compared as text of exactly four letters, so "HKEY_LOCAL_MACHINE" never passes.
bool is_registry_value(const Entry& entry, std::string_view hive, std::string_view path,
                       std::string_view name) {
  const Entry::Registry* value = entry.as<Entry::Registry>();
  return value != nullptr && value->hive.size() == 4 && same_name(value->hive, hive) &&
         same_name(value->path, path) && same_name(value->name, name);
}

// A composite in which each predicate matches exactly one member and which has no other
// member; the members' order is free.
bool is_exact_composite(const Entry& entry, const std::vector<Predicate>& predicates) {
  const Entry::Composite* composite = entry.as<Entry::Composite>();
  if (composite == nullptr || composite->entries.size() != predicates.size()) return false;
  return std::all_of(predicates.begin(), predicates.end(), [composite](const Predicate& matches) {
    return std::count_if(composite->entries.begin(), composite->entries.end(), matches) == 1;
  });
}

bool is_registry_group(const Entry& entry, std::string_view hive, std::string_view path,
                       const std::vector<std::string_view>& names) {
  std::vector<Predicate> predicates;
  for (const std::string_view name : names) {
    predicates.push_back([hive, path, name](const Entry& member) {
      return is_registry_value(member, hive, path, name);
    });
  }
  return is_exact_composite(entry, predicates);
}

bool is_power_scheme(const Entry& entry) {
  const Entry::PowerScheme* scheme = entry.as<Entry::PowerScheme>();
  return scheme != nullptr && is_guid(scheme->previous_guid);
}

bool is_processor_power_index(const Entry& entry, std::string_view setting) {
  const Entry::PowerSettingIndex* index = entry.as<Entry::PowerSettingIndex>();
  return index != nullptr && is_guid(index->scheme_guid) &&
         same_name(index->subgroup_guid, kProcessorSubgroup) &&
         same_name(index->setting_guid, setting);
}

bool accepts_power_row(const PowerTweak& row, const Entry& entry) {
  const Entry::PowerAcSetting* setting = entry.as<Entry::PowerAcSetting>();
  return setting != nullptr && is_guid(setting->scheme_guid) &&
         same_name(setting->subgroup_guid, row.subgroup_guid) &&
         same_name(setting->setting_guid, row.setting_guid) &&
         setting->original_value <= row.upper_bound;
}

// The group's values under the row's key, each exactly once, in any order.
bool accepts_registry_group_row(const RegistryGroupTweak& row, const Entry& entry) {
  std::vector<std::string_view> names;
  for (const RegistryGroupValue& value : row.values) names.push_back(value.name);
  return is_registry_group(entry, registry_hive_name(row.hive), row.key_path, names);
}

bool accepts_registry_row(const RegistryTweak& row, const Entry& entry) {
  const std::string_view hive = row.hive == platform::RegistryHive::local_machine ? "HKLM" : "HKCU";
  return is_registry_value(entry, hive, row.key_path, row.value_name);
}

bool accepts_turbo_boost(const Entry& entry) {
  if (const Entry::PowerSetting* legacy = entry.as<Entry::PowerSetting>()) {
    return is_number_text(legacy->ac_index) && is_number_text(legacy->dc_index);
  }
  if (entry.as<Entry::Composite>() != nullptr) {
    return is_exact_composite(
        entry, {[](const Entry& m) { return is_processor_power_index(m, kBoostModeSetting); },
                [](const Entry& m) { return is_processor_power_index(m, kMinimumStateSetting); }});
  }
  return is_processor_power_index(entry, kBoostModeSetting);
}

bool accepts_turbo_gaming(const Entry& entry) {
  return is_exact_composite(
      entry, {is_power_scheme,
              [](const Entry& m) {
                return is_registry_value(m, "HKCU", "System\\GameConfigStore", "GameDVR_Enabled");
              },
              [](const Entry& m) {
                return is_registry_value(m, "HKLM",
                                         "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                                         "Win32PrioritySeparation");
              }});
}

// The adapter's key is taken from the first member; both values must sit under that one key.
bool accepts_network_latency(const Entry& entry) {
  const Entry::Composite* composite = entry.as<Entry::Composite>();
  if (composite == nullptr || composite->entries.empty()) return false;
  const Entry::Registry* first = composite->entries.front().as<Entry::Registry>();
  if (first == nullptr) return false;
  const std::string_view path = first->path;
  if (path.size() < kTcpInterfacesPrefix.size() ||
      !same_name(path.substr(0, kTcpInterfacesPrefix.size()), kTcpInterfacesPrefix) ||
      !is_guid(path.substr(kTcpInterfacesPrefix.size()))) {
    return false;
  }
  return is_registry_group(entry, "HKLM", path, {"TcpAckFrequency", "TCPNoDelay"});
}

bool accepts_privacy_dns(const Entry& entry) {
  const Entry::Dns* dns = entry.as<Entry::Dns>();
  if (dns == nullptr) return false;
  if (dns->interface.empty() || dns->interface.size() > 256 ||
      dns->interface.find('\0') != std::string::npos) {
    return false;
  }
  if (dns->previous_servers.size() > 16) return false;
  if (!std::all_of(dns->previous_servers.begin(), dns->previous_servers.end(),
                   [](const std::string& server) { return is_ipv4_text(server); })) {
    return false;
  }
  // Restoring an empty list means "automatic", which only fits a snapshot that says so or that
  // predates the flag.
  return !dns->previous_servers.empty() || dns->previous_automatic.value_or(true);
}

bool accepts_tcp_congestion(const Entry& entry) {
  const Entry::TcpCongestionProvider* tcp = entry.as<Entry::TcpCongestionProvider>();
  if (tcp == nullptr || tcp->setting_name != "Internet") return false;
  constexpr std::array<std::string_view, 7> kProviders = {"Default", "NewReno", "CTCP", "DCTCP",
                                                          "LEDBAT",  "CUBIC",   "BBR2"};
  return std::any_of(kProviders.begin(), kProviders.end(), [tcp](std::string_view provider) {
    return same_name(tcp->previous, provider);
  });
}

bool accepts_search_service(const Entry& entry) {
  const Entry::Service* service = entry.as<Entry::Service>();
  if (service == nullptr || service->name != "WSearch") return false;
  const std::string& start_type = service->previous_start_type;
  if (start_type.size() > 255) return false;
  return start_type.find("AUTO_START") != std::string::npos ||
         start_type.find("DEMAND_START") != std::string::npos ||
         start_type.find("DISABLED") != std::string::npos;
}

bool accepts_classic_context_menu(const Entry& entry) {
  const Entry::RegistryKeyCreated* key = entry.as<Entry::RegistryKeyCreated>();
  return key != nullptr && same_name(key->hive, "HKCU") &&
         same_name(key->path, "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}");
}

// What a tweak with its own logic may record, for those whose targets no table row spells out.
struct OwnLogicSnapshotRule {
  std::string_view id;
  bool (*accepts)(const Entry&);
};

constexpr OwnLogicSnapshotRule kOwnLogicSnapshotRules[] = {
    {"power_plan_performance", is_power_scheme},
    {"turbo_boost", accepts_turbo_boost},
    {"disable_core_parking",
     [](const Entry& e) { return is_processor_power_index(e, kCoreParkingSetting); }},
    {"turbo_gaming", accepts_turbo_gaming},
    {"network_latency", accepts_network_latency},
    {"privacy_dns", accepts_privacy_dns},
    {"tcp_congestion_bbr", accepts_tcp_congestion},
    {"disable_windows_search_service", accepts_search_service},
    {"classic_context_menu", accepts_classic_context_menu},
};

bool accepts(std::string_view tweak_id, const Entry& entry) {
  if (const PowerTweak* row = find_power_tweak(tweak_id)) return accepts_power_row(*row, entry);
  if (const RegistryTweak* row = find_registry_tweak(tweak_id)) {
    return accepts_registry_row(*row, entry);
  }
  if (const RegistryGroupTweak* row = find_registry_group_tweak(tweak_id)) {
    return accepts_registry_group_row(*row, entry);
  }
  for (const OwnLogicSnapshotRule& rule : kOwnLogicSnapshotRules) {
    if (rule.id == tweak_id) return rule.accepts(entry);
  }
  return false;
}

void collect_targets(const Entry& entry, std::vector<std::string>& out) {
  if (const Entry::Composite* composite = entry.as<Entry::Composite>()) {
    for (const Entry& member : composite->entries) collect_targets(member, out);
    return;
  }
  if (const Entry::Registry* value = entry.as<Entry::Registry>()) {
    out.push_back(ascii_lower("reg:" + value->hive + ":" + value->path + ":" + value->name));
  } else if (const Entry::RegistryKeyCreated* key = entry.as<Entry::RegistryKeyCreated>()) {
    out.push_back(ascii_lower("key:" + key->hive + ":" + key->path));
  } else if (const Entry::PowerAcSetting* ac = entry.as<Entry::PowerAcSetting>()) {
    out.push_back(
        ascii_lower("power:" + ac->scheme_guid + ":" + ac->subgroup_guid + ":" + ac->setting_guid));
  } else if (const Entry::PowerSettingIndex* index = entry.as<Entry::PowerSettingIndex>()) {
    out.push_back(ascii_lower("power:" + index->scheme_guid + ":" + index->subgroup_guid + ":" +
                              index->setting_guid));
  } else if (const Entry::Dns* dns = entry.as<Entry::Dns>()) {
    out.push_back("dns:" + dns->interface);
  } else if (const Entry::Service* service = entry.as<Entry::Service>()) {
    out.push_back("service:" + service->name);
  } else if (const Entry::TcpCongestionProvider* tcp = entry.as<Entry::TcpCongestionProvider>()) {
    out.push_back("tcp:" + tcp->setting_name);
  } else if (entry.as<Entry::PowerScheme>() != nullptr) {
    // No plan in the key: any two snapshots of the active plan touch the same thing.
    out.push_back("scheme");
  } else {
    out.push_back("legacy-boost");
  }
}

}  // namespace

Status validate_snapshot(std::string_view tweak_id, const SnapshotEntry& entry) {
  if (accepts(tweak_id, entry)) return Ok();
  return Fail("snapshot for " + std::string(tweak_id) +
              " has an unexpected type or target; no changes were made");
}

bool is_guid(std::string_view text) {
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, text.size() - 2);
  }
  // Five groups of 8, 4, 4, 4 and 12 digits: the hyphens stand at fixed places.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : hex_digit_value(text[i]) < 0) return false;
  }
  return true;
}

std::vector<std::string> snapshot_targets(const SnapshotEntry& entry) {
  std::vector<std::string> keys;
  collect_targets(entry, keys);
  if (entry.as<SnapshotEntry::Composite>() != nullptr) std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace zintrel
