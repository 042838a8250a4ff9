// The installers the program started on the simulated PC, as the state file holds them. Tests
// read what was started.
//
//   installers.json
//     {"started": [{"kind": "setup_program" | "installer_package", "file": <path>,
//                   "program": <path>, "arguments": [...],
//                   "bytes_base64": <the staged file's bytes when started>}, ...]}  // oldest first
#pragma once

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kInstallersState[] = "installers";

// Nothing started yet.
Json default_installers_state();

}  // namespace zintrel::platform::sim
