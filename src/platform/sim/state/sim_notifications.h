// The simulated PC's toast notifications, as the state file holds them. The simulated PowerShell
// shows them; tests read what was shown.
//
//   notifications.json
//     {"start_apps": ["com.oskel.zintrel-app", ...],  // application ids Get-StartApps lists
//      "shown": [{"app_id": ..., "texts": ["Zintrel", <message>]}, ...]}  // oldest first
#pragma once

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kNotificationsState[] = "notifications";

// The program registered in the Start menu under its bundle identifier; nothing shown yet.
Json default_notifications_state();

}  // namespace zintrel::platform::sim
