// The simulated PC's registry as its state holds it, in the registry's file form
// (sim_registry_form.h). Each hive is an area kept in pieces (sim_pc.h), one file per top-level
// key, so that an operation reads and parses only the file of the top-level key it lies under:
//
//   state/registry-hklm/software.json   the key SOFTWARE: {"name", "values", "subkeys"}
//   state/registry-hklm/%root.json      the hive root's own values, if any: {"values"}
//
// The registry seam (sim/sim_registry.cpp) reads and changes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::platform::sim {

inline constexpr char kLocalMachineHiveState[] = "registry-hklm";
inline constexpr char kCurrentUserHiveState[] = "registry-hkcu";

// The hive a new PC starts with, for either name above: the keys and values of the PC's parts
// (Windows version, network, power, startup items). Values that name folders of the PC need its
// root and are left out when `root` is null.
Json default_registry_hive(std::string_view name, const std::filesystem::path* root);

// The piece holding the hive root's own values. A "%" in a key's file name always starts an
// escape of two hex digits, so no key's file has this name.
inline constexpr char kHiveRootFile[] = "%root";

// The file (without ".json") of the top-level key `name`: the name with A-Z lowered, as names
// compare ignoring the case of A-Z only, and "%", "/", NUL, the other control bytes and a leading
// "." written as "%XX", so two names share a file exactly when they name the same key. Fails for
// an empty name and for one whose file name would pass kMaxPieceFileName.
Result<std::string> top_level_key_file(std::string_view name);

// The pieces of a whole hive tree, {"values", "subkeys"}: the root's values when it has any, and
// each top-level key (the first of any two that share a file, as a lookup finds the first).
Result<std::vector<StatePiece>> split_registry_hive(const Json& hive);

}  // namespace zintrel::platform::sim
