// The simulated PC's Windows version as the registry holds it (HKLM):
//
//   SOFTWARE\Microsoft\Windows NT\CurrentVersion
//       CurrentBuild (REG_SZ)        the build of the "machine" state, as text
//       CurrentBuildNumber (REG_SZ)  the same
//       UBR (REG_DWORD)              the update build revision
//       DisplayVersion (REG_SZ)      the release of the "machine" state ("23H2")
//       ProductName (REG_SZ)         "Windows 10 Pro", which Windows 11 keeps too
//
// and a Windows update a test can play against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "platform/registry.h"

namespace zintrel::platform::sim {

inline constexpr char kWindowsVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr std::uint32_t kDefaultUbr = 4037;
inline constexpr char kDefaultProductName[] = "Windows 10 Pro";

// Adds the version values above to a hive in the registry's file form.
void add_default_windows_version_keys(Json& hklm);

// A value an update writes: its data, or nullopt when the update removes it.
struct UpdatedValue {
  RegistryHive hive = RegistryHive::local_machine;
  std::string path;
  std::string name;
  std::optional<RegistryData> data;
};

// For tests: plays a Windows update on the PC of ZINTREL_SIM_ROOT. Writes (or removes) each
// value, then sets the UBR to `ubr`. Errors: the registry's text.
[[nodiscard]] Status play_windows_update(std::uint32_t ubr,
                                         const std::vector<UpdatedValue>& values);

}  // namespace zintrel::platform::sim
