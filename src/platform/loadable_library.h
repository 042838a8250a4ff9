// Loadable library seam: a library of the program's own, loaded while the program runs, and one
// of its functions. A loaded library stays loaded for the life of the process.
#pragma once

#include <filesystem>

#include "common/system_error.h"

namespace zintrel::platform {

// The address of `symbol` in the library at `path`, which is loaded first, with every reference
// it makes bound at once. Fails with the loader's message when the library cannot be loaded (a
// reference it makes is not defined, say) or does not define `symbol`.
[[nodiscard]] SysResult<void*> library_symbol(const std::filesystem::path& path,
                                              const char* symbol);

}  // namespace zintrel::platform
