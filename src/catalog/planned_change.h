// What applying a tweak will change, as the tweak list shows it before anything is applied. A
// planned change is a fixed summary for display; nothing ever executes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "common/json_write.h"
#include "registry/registry_value.h"

namespace zintrel {

struct PlannedChange {
  // One registry value set to one value.
  struct Registry {
    std::string path;  // the hive name ("HKLM" or "HKCU"), a backslash, the key path
    std::string value_name;
    std::string value_type;  // "REG_DWORD" or "REG_SZ"
    std::string sets_to;     // the value as shown: `38 (0x26)` or `"text"`
    friend bool operator==(const Registry&, const Registry&) = default;
  };
  // A program or interface call that makes the change.
  struct Command {
    std::string program;
    std::string arguments;  // its arguments, or a description of the call
    friend bool operator==(const Command&, const Command&) = default;
  };
  // Something done to a service.
  struct Service {
    std::string name;  // the service's short name
    std::string action;
    friend bool operator==(const Service&, const Service&) = default;
  };

  using Variant = std::variant<Registry, Command, Service>;

  template <class T>
  PlannedChange(T alternative) : data(std::move(alternative)) {}  // NOLINT: implicit by design

  // "registry", "command" or "service", as written in `kind`.
  const char* kind_name() const;

  template <class T>
  const T* as() const {
    return std::get_if<T>(&data);
  }

  Variant data;

  friend bool operator==(const PlannedChange&, const PlannedChange&) = default;
};

// A REG_DWORD change; `setsTo` is the number in decimal, a blank and "(0x" + upper-case
// hexadecimal without leading zeros + ")": 38 reads "38 (0x26)", 0 reads "0 (0x0)".
PlannedChange registry_change_dword(std::string_view path, std::string_view value_name,
                                    std::uint32_t value);

// A REG_SZ change; `setsTo` is the text between two double quotes, nothing escaped, so the empty
// text reads as two double quotes.
PlannedChange registry_change_sz(std::string_view path, std::string_view value_name,
                                 std::string_view value);

// The change of the value's type: registry_change_dword or registry_change_sz.
PlannedChange registry_change(std::string_view path, std::string_view value_name,
                              const RegistryValue& value);

// The JSON form: `kind` first, then the kind's keys, every value a string:
//   registry: path, valueName, valueType, setsTo
//   command:  program, arguments
//   service:  name, action
// Writing it fails only when a text is not valid UTF-8 (write_json's error).
Json serialize_planned_change(const PlannedChange& change);

}  // namespace zintrel
