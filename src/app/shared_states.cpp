/*
 * Hands one instance of each shared state to the host's ManagedStates before the event loop runs;
 * SysMonState comes from its own factory, and the others are default-constructed.
 */
#include "app/shared_states.h"

#include <memory>

#include "baseline/baseline_run_slot.h"
#include "commands/async_runtime.h"
#include "fps/fps_state.h"
#include "sysmon/sysmon_state.h"
#include "systemprofile/system_profile.h"

namespace zintrel {

void register_shared_states(host::ManagedStates& states) {
  states.manage(new_sysmon_state());
  states.manage(std::make_shared<FpsState>());
  states.manage(std::make_shared<SystemProfileState>());
  states.manage(std::make_shared<BaselineRunSlot>());
  states.manage(std::make_shared<AsyncRuntime>());
}

}  // namespace zintrel
