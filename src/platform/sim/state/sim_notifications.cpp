/*
 * Gives the notifications state's default: the program's own application id as the one Start menu
 * app, and no toasts shown yet.
 */
#include "platform/sim/state/sim_notifications.h"

#include "common/json.h"

namespace zintrel::platform::sim {

Json default_notifications_state() {
  return Json{{"start_apps", Json::array({"com.oskel.zintrel-app"})}, {"shown", Json::array()}};
}

}  // namespace zintrel::platform::sim
