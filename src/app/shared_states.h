// The shared states every host of the window application registers before its event loop runs.
// The window application and the browser test host both call this, so the commands find the
// same states under either.
#pragma once

#include "host/managed_states.h"

namespace zintrel {

// Registers SysMonState (last processor refresh dated 200 ms back), FpsState (no trace
// session), SystemProfileState (no profile yet), the BaselineRunSlot that keeps baseline runs
// one at a time, and the AsyncRuntime the asynchronous commands run on.
void register_shared_states(host::ManagedStates& states);

}  // namespace zintrel
