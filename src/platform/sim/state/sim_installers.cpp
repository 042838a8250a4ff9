/*
 * Gives the installers state's default: an empty list of started installers.
 */
#include "platform/sim/state/sim_installers.h"

#include "common/json.h"

namespace zintrel::platform::sim {

Json default_installers_state() { return Json{{"started", Json::array()}}; }

}  // namespace zintrel::platform::sim
