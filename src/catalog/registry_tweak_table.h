// The registry tweak table: the tweaks that each set one registry value to one fixed value.
#pragma once

#include <span>
#include <string_view>

#include "catalog/tweak_category.h"
#include "platform/registry.h"
#include "registry/registry_value.h"

namespace zintrel {

struct RegistryTweak {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  platform::RegistryHive hive;
  std::string_view key_path;
  std::string_view value_name;
  RegistryValue value;
  bool requires_admin;  // true exactly for the HKLM rows
  TweakCategory category;
};

// The 42 rows, in table order; the same rows at the same addresses on every call, constant for
// the life of the process (never destroyed, not even at exit). Safe from any thread.
std::span<const RegistryTweak> registry_tweak_catalog();

// The row of `id` (compared exactly: byte for byte, case-sensitive, no trimming), or nullptr.
const RegistryTweak* find_registry_tweak(std::string_view id);

}  // namespace zintrel
