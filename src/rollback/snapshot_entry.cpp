#include "rollback/snapshot_entry.h"

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/json.h"

namespace zintrel {
namespace {

// In declaration order, so that the index of the variant is the index of its name.
constexpr std::array<std::string_view, 10> kKindNames = {
    "PowerAcSetting",        "Registry",          "PowerScheme", "Dns",
    "PowerSetting",          "PowerSettingIndex", "Service",     "RegistryKeyCreated",
    "TcpCongestionProvider", "Composite"};
static_assert(kKindNames.size() == std::variant_size_v<SnapshotEntry::Variant>);

// --- Writing ---------------------------------------------------------------------------------

template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

void write_fields(const SnapshotEntry::PowerAcSetting& entry, Json& out) {
  out["scheme_guid"] = entry.scheme_guid;
  out["subgroup_guid"] = entry.subgroup_guid;
  out["setting_guid"] = entry.setting_guid;
  out["original_value"] = entry.original_value;
}

void write_fields(const SnapshotEntry::Registry& entry, Json& out) {
  out["hive"] = entry.hive;
  out["path"] = entry.path;
  out["name"] = entry.name;
  out["original_value"] =
      entry.original_value ? serialize_registry_value(*entry.original_value) : Json(nullptr);
}

void write_fields(const SnapshotEntry::PowerScheme& entry, Json& out) {
  out["previous_guid"] = entry.previous_guid;
}

void write_fields(const SnapshotEntry::Dns& entry, Json& out) {
  out["interface"] = entry.interface;
  out["previous_servers"] = Json::array();
  for (const std::string& server : entry.previous_servers) {
    out["previous_servers"].push_back(server);
  }
  out["previous_automatic"] = optional_json(entry.previous_automatic);
}

void write_fields(const SnapshotEntry::PowerSetting& entry, Json& out) {
  out["ac_index"] = entry.ac_index;
  out["dc_index"] = entry.dc_index;
}

void write_fields(const SnapshotEntry::PowerSettingIndex& entry, Json& out) {
  out["scheme_guid"] = entry.scheme_guid;
  out["subgroup_guid"] = entry.subgroup_guid;
  out["setting_guid"] = entry.setting_guid;
  out["ac_index"] = optional_json(entry.ac_index);
  out["dc_index"] = optional_json(entry.dc_index);
}

void write_fields(const SnapshotEntry::Service& entry, Json& out) {
  out["name"] = entry.name;
  out["previous_start_type"] = entry.previous_start_type;
  // Unlike the other optional fields, an unknown running state is left out, not written as null.
  if (entry.was_running) out["was_running"] = *entry.was_running;
}

void write_fields(const SnapshotEntry::RegistryKeyCreated& entry, Json& out) {
  out["hive"] = entry.hive;
  out["path"] = entry.path;
}

void write_fields(const SnapshotEntry::TcpCongestionProvider& entry, Json& out) {
  out["setting_name"] = entry.setting_name;
  out["previous"] = entry.previous;
}

void write_fields(const SnapshotEntry::Composite& entry, Json& out) {
  out["entries"] = Json::array();
  for (const SnapshotEntry& member : entry.entries) {
    out["entries"].push_back(serialize_snapshot_entry(member));
  }
}

// --- Reading ---------------------------------------------------------------------------------

// Reads the fields of one alternative in declaration order and keeps the first fault, so that
// each alternative's reader is just the list of its fields. Once a fault is kept, later reads
// are skipped and give empty values.
class FieldReader {
 public:
  explicit FieldReader(const JsonObjectReader& record) : record_(record) {}

  std::string text(std::string_view key) { return keep(record_.required_string(key)); }
  std::uint32_t u32(std::string_view key) { return keep(record_.required_u32(key)); }
  std::optional<std::uint32_t> optional_u32(std::string_view key) {
    return keep(record_.optional_u32(key));
  }
  std::optional<bool> optional_bool(std::string_view key) {
    return keep(record_.optional_bool(key));
  }

  std::vector<std::string> texts(std::string_view key) {
    std::vector<std::string> out;
    const JsonValue* list = array(key);
    if (list == nullptr) return out;
    for (const JsonValue& item : list->items()) {
      out.push_back(keep(json_string(item)));
      if (fault_) break;
    }
    return out;
  }

  std::vector<SnapshotEntry> entries(std::string_view key) {
    std::vector<SnapshotEntry> out;
    const JsonValue* list = array(key);
    if (list == nullptr) return out;
    for (const JsonValue& item : list->items()) {
      JsonResult<SnapshotEntry> member = deserialize_snapshot_entry(item);
      if (!member.ok()) {
        fault_ = std::move(member).error();
        break;
      }
      out.push_back(std::move(member).value());
    }
    return out;
  }

  std::optional<RegistryValue> optional_registry_value(std::string_view key) {
    if (fault_) return std::nullopt;
    const JsonValue* value = record_.find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    JsonResult<RegistryValue> read = deserialize_registry_value(*value);
    if (!read.ok()) {
      fault_ = std::move(read).error();
      return std::nullopt;
    }
    return std::move(read).value();
  }

  JsonResult<SnapshotEntry> finish(SnapshotEntry entry) && {
    if (fault_) return Fail(std::move(*fault_));
    return entry;
  }

 private:
  template <class T>
  T keep(JsonResult<T> result) {
    if (fault_) return T();
    if (!result.ok()) {
      fault_ = std::move(result).error();
      return T();
    }
    return std::move(result).value();
  }

  // The required member `key` when it is an array; otherwise keeps the fault and gives nullptr.
  const JsonValue* array(std::string_view key) {
    if (fault_) return nullptr;
    JsonResult<const JsonValue*> value = record_.required(key);
    if (!value.ok()) {
      fault_ = std::move(value).error();
      return nullptr;
    }
    if ((*value)->kind() != JsonKind::array) {
      fault_ = json_invalid_type(**value, "a sequence");
      return nullptr;
    }
    return *value;
  }

  const JsonObjectReader& record_;
  std::optional<JsonError> fault_;
};

// Opens the object for one alternative and reads it with `read`, which gets a FieldReader.
template <class Read>
JsonResult<SnapshotEntry> read_alternative(const JsonValue& value, std::string_view expected,
                                           std::initializer_list<std::string_view> fields,
                                           Read read) {
  JsonResult<JsonObjectReader> record = JsonObjectReader::open(value, expected, fields);
  if (!record.ok()) return Fail(std::move(record).error());
  FieldReader reader(*record);
  SnapshotEntry entry = read(reader);
  return std::move(reader).finish(std::move(entry));
}

JsonResult<SnapshotEntry> read_kind(std::size_t index, const JsonValue& value) {
  using E = SnapshotEntry;
  switch (index) {
    case 0:
      return read_alternative(value, "struct variant SnapshotEntry::PowerAcSetting",
                              {"scheme_guid", "subgroup_guid", "setting_guid", "original_value"},
                              [](FieldReader& r) -> SnapshotEntry {
                                E::PowerAcSetting entry;
                                entry.scheme_guid = r.text("scheme_guid");
                                entry.subgroup_guid = r.text("subgroup_guid");
                                entry.setting_guid = r.text("setting_guid");
                                entry.original_value = r.u32("original_value");
                                return entry;
                              });
    case 1:
      return read_alternative(value, "struct RegistrySnapshot",
                              {"hive", "path", "name", "original_value"},
                              [](FieldReader& r) -> SnapshotEntry {
                                E::Registry entry;
                                entry.hive = r.text("hive");
                                entry.path = r.text("path");
                                entry.name = r.text("name");
                                entry.original_value = r.optional_registry_value("original_value");
                                return entry;
                              });
    case 2:
      return read_alternative(
          value, "struct variant SnapshotEntry::PowerScheme", {"previous_guid"},
          [](FieldReader& r) -> SnapshotEntry { return E::PowerScheme{r.text("previous_guid")}; });
    case 3:
      return read_alternative(value, "struct variant SnapshotEntry::Dns",
                              {"interface", "previous_servers", "previous_automatic"},
                              [](FieldReader& r) -> SnapshotEntry {
                                E::Dns entry;
                                entry.interface = r.text("interface");
                                entry.previous_servers = r.texts("previous_servers");
                                entry.previous_automatic = r.optional_bool("previous_automatic");
                                return entry;
                              });
    case 4:
      return read_alternative(value, "struct variant SnapshotEntry::PowerSetting",
                              {"ac_index", "dc_index"}, [](FieldReader& r) -> SnapshotEntry {
                                E::PowerSetting entry;
                                entry.ac_index = r.text("ac_index");
                                entry.dc_index = r.text("dc_index");
                                return entry;
                              });
    case 5:
      return read_alternative(
          value, "struct variant SnapshotEntry::PowerSettingIndex",
          {"scheme_guid", "subgroup_guid", "setting_guid", "ac_index", "dc_index"},
          [](FieldReader& r) -> SnapshotEntry {
            E::PowerSettingIndex entry;
            entry.scheme_guid = r.text("scheme_guid");
            entry.subgroup_guid = r.text("subgroup_guid");
            entry.setting_guid = r.text("setting_guid");
            entry.ac_index = r.optional_u32("ac_index");
            entry.dc_index = r.optional_u32("dc_index");
            return entry;
          });
    case 6:
      return read_alternative(value, "struct variant SnapshotEntry::Service",
                              {"name", "previous_start_type", "was_running"},
                              [](FieldReader& r) -> SnapshotEntry {
                                E::Service entry;
                                entry.name = r.text("name");
                                entry.previous_start_type = r.text("previous_start_type");
                                entry.was_running = r.optional_bool("was_running");
                                return entry;
                              });
    case 7:
      return read_alternative(value, "struct variant SnapshotEntry::RegistryKeyCreated",
                              {"hive", "path"}, [](FieldReader& r) -> SnapshotEntry {
                                E::RegistryKeyCreated entry;
                                entry.hive = r.text("hive");
                                entry.path = r.text("path");
                                return entry;
                              });
    case 8:
      return read_alternative(value, "struct variant SnapshotEntry::TcpCongestionProvider",
                              {"setting_name", "previous"}, [](FieldReader& r) -> SnapshotEntry {
                                E::TcpCongestionProvider entry;
                                entry.setting_name = r.text("setting_name");
                                entry.previous = r.text("previous");
                                return entry;
                              });
    default:
      return read_alternative(
          value, "struct variant SnapshotEntry::Composite", {"entries"},
          [](FieldReader& r) -> SnapshotEntry { return E::Composite{r.entries("entries")}; });
  }
}

std::string unknown_kind_description(std::string_view kind) {
  std::string text = "unknown variant `" + std::string(kind) + "`, expected one of ";
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (i > 0) text += ", ";
    text += "`" + std::string(kKindNames[i]) + "`";
  }
  return text;
}

}  // namespace

const char* SnapshotEntry::kind_name() const { return kKindNames[data.index()].data(); }

Json serialize_registry_value(const RegistryValue& value) {
  Json out = Json::object();
  if (const RegistryValue::Dword* dword = value.as_dword()) {
    out["Dword"] = dword->value;
  } else {
    out["Str"] = value.as_str()->value;
  }
  return out;
}

Json serialize_snapshot_entry(const SnapshotEntry& entry) {
  Json out = Json::object();
  out["kind"] = entry.kind_name();
  std::visit([&out](const auto& alternative) { write_fields(alternative, out); }, entry.data);
  return out;
}

JsonResult<SnapshotEntry> deserialize_snapshot_entry(const JsonValue& value) {
  JsonResult<JsonObjectReader> tagged =
      JsonObjectReader::open(value, "internally tagged enum SnapshotEntry", {"kind"});
  if (!tagged.ok()) return Fail(std::move(tagged).error());
  JsonResult<const JsonValue*> kind_value = tagged->required("kind");
  if (!kind_value.ok()) return Fail(std::move(kind_value).error());
  JsonResult<std::string> kind = json_string(**kind_value, "variant identifier");
  if (!kind.ok()) return Fail(std::move(kind).error());

  for (std::size_t index = 0; index < kKindNames.size(); ++index) {
    if (kKindNames[index] == *kind) return read_kind(index, value);
  }
  return Fail(JsonError{unknown_kind_description(*kind), (*kind_value)->position()});
}

JsonResult<RegistryValue> deserialize_registry_value(const JsonValue& value) {
  if (value.kind() != JsonKind::object) {
    return Fail(json_invalid_type(value, "enum RegistryValue"));
  }
  if (value.members().size() != 1) {
    return Fail(json_invalid_value(value, "map with a single key"));
  }
  const JsonMember& member = value.members().front();
  if (member.key == "Dword") {
    JsonResult<std::uint32_t> number = json_u32(member.value);
    if (!number.ok()) return Fail(std::move(number).error());
    return RegistryValue::dword(*number);
  }
  if (member.key == "Str") {
    JsonResult<std::string> text = json_string(member.value);
    if (!text.ok()) return Fail(std::move(text).error());
    return RegistryValue::str(std::move(text).value());
  }
  return Fail(JsonError{"unknown variant `" + member.key + "`, expected `Dword` or `Str`",
                        member.key_position});
}

}  // namespace zintrel
