// The simulated PC's startup items: values in the Run keys of both hives, files in the two
// Startup folders (the user's under APPDATA, the machine's under <root>/ProgramData, which the
// simulated environment gives as ProgramData), and approval values as Windows' startup manager
// leaves them. The seeded set holds names with blanks, shortcut and Internet-shortcut files, a
// desktop.ini, an item whose program is gone and items switched off.
#pragma once

#include <filesystem>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel::platform::sim {

// The folder ProgramData names on the simulated PC.
std::filesystem::path program_data_folder(const std::filesystem::path& root);

// Adds the Run values and approval values of one hive (in the registry's file form).
void add_default_startup_values(Json& hive, bool machine, const std::filesystem::path& root);

// Creates the programs the Run values name (all but the one that is gone) and the Startup
// folders' files.
[[nodiscard]] Status seed_startup_files(const std::filesystem::path& root);

}  // namespace zintrel::platform::sim
