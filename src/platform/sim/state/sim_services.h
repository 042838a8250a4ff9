// The simulated PC's services and its Explorer, as the state files hold them. The service
// status seam reads "services"; the simulated sc, taskkill and explorer.exe read and change both.
//
//   services.json   {"<service name>": {"start_type": "auto" | "delayed-auto" | "demand" |
//                                                     "disabled",
//                                       "state": <state number, 1 stopped ... 7 paused>,
//                                       "ignores_stop": <bool>}}
//                   A service missing from the file is not installed. Tests hold a service
//                   paused or pending by setting its state; with "ignores_stop" a stop leaves
//                   it stop pending for ever.
//   explorer.json   {"running": <bool>}
#pragma once

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kServicesState[] = "services";
inline constexpr char kExplorerState[] = "explorer";

// Windows Search, set to delayed automatic start and running, as Windows installs it.
Json default_services_state();

// Explorer running, as on any signed-in desktop.
Json default_explorer_state();

}  // namespace zintrel::platform::sim
