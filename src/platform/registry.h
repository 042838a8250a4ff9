// Registry seam: keys and values of the two hives the program reaches, in Windows terms. Value
// data is carried raw (type and bytes, UTF-16 for texts) so that every value type round-trips;
// decoding is the registry module's job.
//
// The program reaches the registry only through a `Registry`, so that tests can put their own in
// front of the system's (a write that does not stick, a delete that is ignored, a value that
// changes between two reads).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/system_error.h"

namespace zintrel::platform {

enum class RegistryHive { local_machine, current_user };

// Value types, numbered as Windows numbers them.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegDwordBigEndian = 5;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

struct RegistryData {
  std::uint32_t type = kRegNone;
  std::vector<std::uint8_t> bytes;  // exactly as stored (a REG_SZ holds its UTF-16 and NUL)

  friend bool operator==(const RegistryData&, const RegistryData&) = default;
};

enum class RegistryAccess {
  read,           // KEY_READ
  query_and_set,  // KEY_QUERY_VALUE | KEY_SET_VALUE
  all,            // KEY_ALL_ACCESS
};

// An open key. Key paths and value names compare ignoring the case of A-Z and keep the case they
// were first written in. (Windows folds other letters as well; the simulated PC does not, which
// the program's ASCII names never notice.) Once the key is deleted, its operations fail with
// code 1018.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // A missing value is code 2.
  [[nodiscard]] virtual SysResult<RegistryData> query_value(std::string_view name) = 0;
  // Stores exactly the bytes given: no terminator is added to a text type. Through a key opened
  // with RegistryAccess::read this fails with code 5.
  [[nodiscard]] virtual SysStatus set_value(std::string_view name, const RegistryData& data) = 0;
  // A missing value is code 2.
  [[nodiscard]] virtual SysStatus delete_value(std::string_view name) = 0;
  // Names as stored (their case kept), in the order the registry gives them.
  [[nodiscard]] virtual SysResult<std::vector<std::string>> value_names() = 0;
  [[nodiscard]] virtual SysResult<std::vector<std::string>> subkey_names() = 0;
  // The subkeys one entry at a time, in the order the registry gives them: each its name as
  // stored, or the error of that entry alone (a name that is not valid UTF-16, an index the
  // registry refused), for callers that pass over an entry they cannot read rather than lose
  // the others. Fails only when the key cannot be enumerated at all. Unless a key says
  // otherwise, every name subkey_names gives.
  [[nodiscard]] virtual SysResult<std::vector<SysResult<std::string>>> subkey_entries();
};

inline SysResult<std::vector<SysResult<std::string>>> RegistryKey::subkey_entries() {
  auto names = subkey_names();
  if (!names.ok()) return Fail(std::move(names).error());
  std::vector<SysResult<std::string>> entries;
  entries.reserve(names->size());
  for (std::string& name : *names) entries.emplace_back(std::move(name));
  return entries;
}

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens an existing key; a missing key (or a missing key on the way) is code 2.
  [[nodiscard]] virtual SysResult<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive,
                                                                         std::string_view path,
                                                                         RegistryAccess access) = 0;
  // Opens the key with all access, creating it and any missing keys on the way (non-volatile,
  // default security).
  [[nodiscard]] virtual SysResult<std::unique_ptr<RegistryKey>> create_key(
      RegistryHive hive, std::string_view path) = 0;
  // Deletes the key with all its subkeys and values; a missing key is code 2. An empty path (the
  // whole hive) is refused with code 87.
  [[nodiscard]] virtual SysStatus delete_tree(RegistryHive hive, std::string_view path) = 0;
};

// The registry of this machine (the simulated PC's on Linux). Lives for the whole process.
Registry& system_registry();

}  // namespace zintrel::platform
