// The simulated registry's file form, for the parts of the PC that seed keys of their own:
// a key is {"name", "values", "subkeys"}, a value {"name", "type", "data": "<hex bytes>"}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "platform/registry.h"

namespace zintrel::platform::sim::registry_form {

// The subkey `name` of a key (names compare ignoring ASCII case), created when missing.
Json& subkey(Json& key, std::string_view name);
// The key at a backslash-separated path below `hive`, created with its parents when missing.
Json& key_at(Json& hive, std::string_view path);

RegistryData dword_data(std::uint32_t value);
// UTF-16LE with its terminating NUL, as Windows stores a REG_SZ.
RegistryData sz_data(std::string_view text);
Json file_value(std::string_view name, const RegistryData& data);

}  // namespace zintrel::platform::sim::registry_form
