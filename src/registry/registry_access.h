// Reading, writing with verification, and rolling back the REG_DWORD and REG_SZ values the
// program changes. Every function takes the registry to act on first, so that tests can put their
// own in front of the system's; the overloads without it use platform::system_registry().
//
// Errors are English texts ready for the user: a failure the system reported reads as
// SystemError::text() ("<message> (os error <code>)"), alone or after a prefix as stated below.
#pragma once

#include <optional>
#include <string_view>

#include "common/result.h"
#include "platform/registry.h"
#include "registry/registry_value.h"

namespace zintrel {

// Reads the value `name` of key `path`.
//  - A missing key or value (a not-found code) is no error: the result holds nullopt.
//  - REG_SZ and REG_DWORD are read a second time on the same open key, so that what is returned
//    was the value's state at one moment: if the value vanished in between, the result is its
//    system error (code 2, not absent); if its type changed, ERROR_BAD_FILE_TYPE (222).
//  - REG_SZ is decoded as UTF-16LE (an odd last byte is ignored, an unpaired surrogate reads as
//    U+FFFD) with all trailing NULs removed; REG_DWORD must hold exactly 4 bytes, else the result
//    is ERROR_INVALID_DATA (13).
//  - Any other type is the error "unsupported original registry type; the value was not changed".
// Other failures are the system error's text alone.
[[nodiscard]] Result<std::optional<RegistryValue>> read_registry_value(platform::Registry& registry,
                                                                       platform::RegistryHive hive,
                                                                       std::string_view path,
                                                                       std::string_view name);
[[nodiscard]] Result<std::optional<RegistryValue>> read_registry_value(platform::RegistryHive hive,
                                                                       std::string_view path,
                                                                       std::string_view name);

// Writes `value` (creating the key and any missing keys on the way), then reads it back through
// read_registry_value and requires the very value written. A Dword is stored as REG_DWORD, a Str
// as REG_SZ with its terminating NUL, replacing a value of any other type. Errors:
//  "could not open <path>: <error>", "could not write <name>: <error>", the read-back's error
//  text alone, or "registry verification failed for <name>; the rollback snapshot was retained"
//  when the value read back is missing or differs (a Str that ends in NUL never verifies, as
//  reading removes trailing NULs). A Str that is not valid UTF-8 is refused before anything is
//  written ("could not write <name>: " and the error for code 87).
[[nodiscard]] Status write_registry_value_verified(platform::Registry& registry,
                                                   platform::RegistryHive hive,
                                                   std::string_view path, std::string_view name,
                                                   const RegistryValue& value);
[[nodiscard]] Status write_registry_value_verified(platform::RegistryHive hive,
                                                   std::string_view path, std::string_view name,
                                                   const RegistryValue& value);

// Puts the value back as the snapshot recorded it.
//  - The hive must be "HKLM" or "HKCU" in any ASCII case, else "invalid registry hive in
//    snapshot" and nothing is touched.
//  - With an original value: write_registry_value_verified (which re-creates a deleted key).
//  - Without one, the value is deleted: a missing key is success (the key is not created), and a
//    value that is already gone is success. Errors: "could not open rollback target: <error>",
//    "could not remove rollback target: <error>", "could not verify rollback target: <error>",
//    and "registry value still exists after rollback" when the value survived its deletion.
// The key itself is never deleted.
[[nodiscard]] Status restore_registry_snapshot(platform::Registry& registry,
                                               const RegistrySnapshot& snapshot);
[[nodiscard]] Status restore_registry_snapshot(const RegistrySnapshot& snapshot);

// "HKLM" or "HKCU" in any ASCII case; nullopt for anything else.
std::optional<platform::RegistryHive> parse_registry_hive(std::string_view text);
// "HKLM" or "HKCU", the form snapshots record.
std::string_view registry_hive_name(platform::RegistryHive hive);

}  // namespace zintrel
