#include "platform/sim/state/sim_services.h"

#include "common/json.h"

namespace zintrel::platform::sim {

Json default_services_state() {
  return Json{{"WSearch", {{"start_type", "delayed-auto"}, {"state", 4}, {"ignores_stop", false}}}};
}

Json default_explorer_state() { return Json{{"running", true}}; }

}  // namespace zintrel::platform::sim
