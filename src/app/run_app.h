// Start-up of the window application.
#pragma once

#include <memory>

namespace zintrel {

namespace host {
class AppBuilder;
}

// Builds and runs the window application on this build's host; returns the event loop's exit
// code when the application ends. A failure to build the context or to run ends the process
// with 101.
int run_app();

// What run_app does once the crash reporter is installed, on `builder`: this build's host, or
// one a test hands in. Registers the plugins, the shared states and the handlers on it, builds
// the context with the embedded front end and runs it.
int run_app_on(std::unique_ptr<host::AppBuilder> builder);

}  // namespace zintrel
