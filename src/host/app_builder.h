// The desktop application host: what start-up registers with it before it runs. The window
// host of each build implements AppBuilder; until a window host is present, the headless host
// runs the application without windows.
#pragma once

#include <functional>
#include <memory>

#include "common/result.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/command_call.h"
#include "host/managed_states.h"
#include "host/window.h"

namespace zintrel::host {

using InvokeHandler = std::function<bool(AppHandle&, CommandCall&)>;
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;
using SetupHook = std::function<Status(AppHandle&)>;

// The host plugins start-up registers, in this order.
enum class Plugin { opener, dialog, updater, process };

class AppBuilder {
 public:
  virtual ~AppBuilder() = default;

  virtual void add_plugin(Plugin plugin) = 0;
  virtual ManagedStates& states() = 0;
  virtual void on_window_event(WindowEventHandler handler) = 0;
  virtual void setup(SetupHook hook) = 0;
  virtual void invoke_handler(InvokeHandler handler) = 0;

  // Runs the setup hook and then the event loop on the calling thread until the application
  // ends. A window host then ends the process at once with the loop's exit code, as workers
  // may still hold the application (window_host/bridge/desktop_app.h); a host without windows
  // gives the code back. Gives the host's error when building or running failed.
  [[nodiscard]] virtual Result<int> run(AppContext context) = 0;
};

// The host of this build.
std::unique_ptr<AppBuilder> create_app_builder();

}  // namespace zintrel::host
