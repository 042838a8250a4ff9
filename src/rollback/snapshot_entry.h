// What the rollback store keeps per tweak: the state a tweak is about to change, recorded before
// anything changes, so that rolling the tweak back restores exactly that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"
#include "registry/registry_value.h"

namespace zintrel {

// One snapshot. The alternatives, in declaration order (the order fault texts list them in):
// PowerAcSetting, Registry, PowerScheme, Dns, PowerSetting, PowerSettingIndex, Service,
// RegistryKeyCreated, TcpCongestionProvider, Composite.
struct SnapshotEntry {
  // A power setting's AC value index in a plan before the change.
  struct PowerAcSetting {
    std::string scheme_guid;
    std::string subgroup_guid;
    std::string setting_guid;
    std::uint32_t original_value = 0;
    friend bool operator==(const PowerAcSetting&, const PowerAcSetting&) = default;
  };
  using Registry = RegistrySnapshot;
  // The plan active before.
  struct PowerScheme {
    std::string previous_guid;
    friend bool operator==(const PowerScheme&, const PowerScheme&) = default;
  };
  // An adapter's DNS servers before, and whether they were obtained automatically (absent in
  // snapshots of earlier versions).
  struct Dns {
    std::string interface;
    std::vector<std::string> previous_servers;
    std::optional<bool> previous_automatic;
    friend bool operator==(const Dns&, const Dns&) = default;
  };
  // Only in snapshots of earlier versions; never restored.
  struct PowerSetting {
    std::string ac_index;
    std::string dc_index;
    friend bool operator==(const PowerSetting&, const PowerSetting&) = default;
  };
  // A plan's own override of one setting; an absent index means the plan had none.
  struct PowerSettingIndex {
    std::string scheme_guid;
    std::string subgroup_guid;
    std::string setting_guid;
    std::optional<std::uint32_t> ac_index;
    std::optional<std::uint32_t> dc_index;
    friend bool operator==(const PowerSettingIndex&, const PowerSettingIndex&) = default;
  };
  // A service's start type line (trimmed) and whether it was running.
  struct Service {
    std::string name;
    std::string previous_start_type;
    std::optional<bool> was_running;
    friend bool operator==(const Service&, const Service&) = default;
  };
  // A key the tweak created; rolling back deletes its whole tree.
  struct RegistryKeyCreated {
    std::string hive;
    std::string path;
    friend bool operator==(const RegistryKeyCreated&, const RegistryKeyCreated&) = default;
  };
  struct TcpCongestionProvider {
    std::string setting_name;
    std::string previous;
    friend bool operator==(const TcpCongestionProvider&, const TcpCongestionProvider&) = default;
  };
  // Several entries of one tweak, in the order the applier recorded them.
  struct Composite {
    std::vector<SnapshotEntry> entries;
    friend bool operator==(const Composite&, const Composite&) = default;
  };

  using Variant =
      std::variant<PowerAcSetting, Registry, PowerScheme, Dns, PowerSetting, PowerSettingIndex,
                   Service, RegistryKeyCreated, TcpCongestionProvider, Composite>;

  template <class T>
  SnapshotEntry(T alternative) : data(std::move(alternative)) {}  // NOLINT: implicit by design

  // The alternative's name as written in `kind`.
  const char* kind_name() const;

  template <class T>
  const T* as() const {
    return std::get_if<T>(&data);
  }

  Variant data;

  friend bool operator==(const SnapshotEntry&, const SnapshotEntry&) = default;
};

// The JSON form: `kind` first, then the fields in declaration order; `original_value`,
// `previous_automatic`, `ac_index` and `dc_index` written as null when absent, `was_running` left
// out when absent. Layout (indent) is the caller's.
Json serialize_snapshot_entry(const SnapshotEntry& entry);
Json serialize_registry_value(const RegistryValue& value);

// Reads one entry; `kind` may stand anywhere among the keys, unknown keys are dropped, a known
// field given twice is a fault. Faults carry the reader's wording and position.
JsonResult<SnapshotEntry> deserialize_snapshot_entry(const JsonValue& value);
// Reads a present, non-null `original_value`: an object with exactly one key, Dword or Str.
JsonResult<RegistryValue> deserialize_registry_value(const JsonValue& value);

}  // namespace zintrel
