// Reading registry values by the rules the system-information readers share, wider than
// read_registry_value (which knows only the two types the program writes): a text from any of the
// three string types, a 32-bit number from either byte order, a 64-bit number. Each reader gives
// nullopt for a missing value, for a value of another type and for a key that cannot be read, so
// that a caller treats every one of those alike, as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace zintrel {

// REG_SZ, REG_EXPAND_SZ (not expanded) or REG_MULTI_SZ as UTF-8: decoded from UTF-16LE with each
// invalid unit replaced by U+FFFD, the trailing NUL units removed (the inner ones of a
// REG_MULTI_SZ stay).
std::optional<std::string> registry_text(const platform::RegistryData& data);
// REG_DWORD, or REG_DWORD_BIG_ENDIAN with its byte order swapped, of exactly 4 bytes.
std::optional<std::uint32_t> registry_dword(const platform::RegistryData& data);
// REG_QWORD of exactly 8 bytes.
std::optional<std::uint64_t> registry_qword(const platform::RegistryData& data);

// The same, queried from an open key.
std::optional<std::string> read_registry_text(platform::RegistryKey& key, std::string_view name);
std::optional<std::uint32_t> read_registry_dword(platform::RegistryKey& key, std::string_view name);
std::optional<std::uint64_t> read_registry_qword(platform::RegistryKey& key, std::string_view name);

}  // namespace zintrel
