// Start-up of the window application.
#pragma once

namespace zintrel {

// Builds and runs the window application; returns the event loop's exit code when the
// application ends. A failure to build the context or to run ends the process with 101.
int run_app();

}  // namespace zintrel
