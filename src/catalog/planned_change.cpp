#include "catalog/planned_change.h"

#include <string>
#include <type_traits>

#include "common/hex.h"
#include "common/json.h"

namespace zintrel {

const char* PlannedChange::kind_name() const {
  return std::visit(
      [](const auto& change) -> const char* {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, Registry>) {
          return "registry";
        } else if constexpr (std::is_same_v<T, Command>) {
          return "command";
        } else {
          return "service";
        }
      },
      data);
}

PlannedChange registry_change_dword(std::string_view path, std::string_view value_name,
                                    std::uint32_t value) {
  return PlannedChange::Registry{
      .path = std::string(path),
      .value_name = std::string(value_name),
      .value_type = "REG_DWORD",
      .sets_to = std::to_string(value) + " (0x" + to_hex(value, HexCase::upper) + ")",
  };
}

PlannedChange registry_change_sz(std::string_view path, std::string_view value_name,
                                 std::string_view value) {
  return PlannedChange::Registry{
      .path = std::string(path),
      .value_name = std::string(value_name),
      .value_type = "REG_SZ",
      .sets_to = "\"" + std::string(value) + "\"",
  };
}

PlannedChange registry_change(std::string_view path, std::string_view value_name,
                              const RegistryValue& value) {
  if (const RegistryValue::Dword* dword = value.as_dword()) {
    return registry_change_dword(path, value_name, dword->value);
  }
  return registry_change_sz(path, value_name, value.as_str()->value);
}

Json serialize_planned_change(const PlannedChange& change) {
  Json out = Json::object();
  out["kind"] = change.kind_name();
  std::visit(
      [&out](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, PlannedChange::Registry>) {
          out["path"] = c.path;
          out["valueName"] = c.value_name;
          out["valueType"] = c.value_type;
          out["setsTo"] = c.sets_to;
        } else if constexpr (std::is_same_v<T, PlannedChange::Command>) {
          out["program"] = c.program;
          out["arguments"] = c.arguments;
        } else {
          out["name"] = c.name;
          out["action"] = c.action;
        }
      },
      change.data);
  return out;
}

}  // namespace zintrel
