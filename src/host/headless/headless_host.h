// The host without windows: it runs the setup hook and, as no window keeps it alive, ends the
// event loop at once. The build without a window host uses it, and so do tests.
#pragma once

#include <memory>

#include "host/app_builder.h"
#include "host/app_context.h"
#include "host/managed_states.h"

namespace zintrel::host {

std::unique_ptr<AppBuilder> create_headless_app_builder();

// Runs the setup hook as the headless host does and gives exit code 0, or the hook's error.
[[nodiscard]] Result<int> run_headless(AppContext context, ManagedStates states,
                                       const SetupHook& setup);

}  // namespace zintrel::host
