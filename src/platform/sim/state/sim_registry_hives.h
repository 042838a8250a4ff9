// The simulated PC's registry as its two state files hold it, one per hive, in the registry's file
// form (sim_registry_form.h). The registry seam (sim/sim_registry.cpp) reads and changes them.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kLocalMachineHiveState[] = "registry-hklm";
inline constexpr char kCurrentUserHiveState[] = "registry-hkcu";

// The hive a new PC starts with, for either name above: the keys and values of the PC's parts
// (Windows version, network, power, startup items). Values that name folders of the PC need its
// root and are left out when `root` is null.
Json default_registry_hive(std::string_view name, const std::filesystem::path* root);

}  // namespace zintrel::platform::sim
