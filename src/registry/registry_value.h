// What the program reads from and writes to the registry, and what it keeps to undo a write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zintrel {

// A registry value of one of the two types the program changes: REG_DWORD or REG_SZ.
struct RegistryValue {
  struct Dword {
    std::uint32_t value = 0;
    friend bool operator==(const Dword&, const Dword&) = default;
  };
  struct Str {
    std::string value;  // UTF-8
    friend bool operator==(const Str&, const Str&) = default;
  };

  RegistryValue(Dword dword) : data(dword) {}         // NOLINT: implicit by design
  RegistryValue(Str text) : data(std::move(text)) {}  // NOLINT: implicit by design

  static RegistryValue dword(std::uint32_t value) { return Dword{value}; }
  static RegistryValue str(std::string value) { return Str{std::move(value)}; }

  // nullptr when the value is of the other type.
  const Dword* as_dword() const { return std::get_if<Dword>(&data); }
  const Str* as_str() const { return std::get_if<Str>(&data); }

  std::variant<Dword, Str> data;

  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// One value as it was before the program changed it: `original_value` absent means the value did
// not exist, so rolling back deletes it. `hive` is "HKLM" or "HKCU" as recorded.
struct RegistrySnapshot {
  std::string hive;
  std::string path;
  std::string name;
  std::optional<RegistryValue> original_value;

  friend bool operator==(const RegistrySnapshot&, const RegistrySnapshot&) = default;
};

}  // namespace zintrel
