// The desktop application host: what start-up registers with it and what its handlers get.
// The window host of each build implements AppBuilder; until a window host is present, the
// headless host runs the application without windows.
#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "common/result.h"
#include "host/app_context.h"

namespace zintrel::host {

// Resolves the folders the host knows for the running application.
class PathResolver {
 public:
  virtual ~PathResolver() = default;
  // The roaming application-data known folder joined with the bundle identifier; fails with
  // "unknown path" when the system does not report the known folder.
  [[nodiscard]] virtual Result<std::filesystem::path> app_data_dir() const = 0;
};

// Shared states registered at start-up and handed to every handler, one value per type.
class ManagedStates {
 public:
  template <class T>
  void manage(std::shared_ptr<T> state) {
    states_[std::type_index(typeid(T))] = std::move(state);
  }
  // The registered state of type T, or nullptr when none is.
  template <class T>
  std::shared_ptr<T> get() const {
    const auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// The running application, as handlers see it.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual const PathResolver& path() const = 0;
  virtual ManagedStates& states() = 0;
  virtual const AppContext& context() const = 0;
};

// One call of the front end: the command, its JSON arguments (as text) and the calling window.
struct Invocation {
  std::string command;
  std::string arguments_json;
  std::string window_label;
  std::function<void(Result<std::string>)> respond;  // JSON reply text, or an error text
};

// A window of the application, as the window-event handler sees it.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
};

enum class WindowEventKind { close_requested, destroyed, focused, unfocused, resized, moved };

struct WindowEvent {
  WindowEventKind kind;
  // For close_requested: set by a handler to keep the window open.
  bool prevent_close = false;
};

using InvokeHandler = std::function<bool(AppHandle&, Invocation&)>;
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
  // ends; gives the loop's exit code, or the host's error when building or running failed.
  [[nodiscard]] virtual Result<int> run(AppContext context) = 0;
};

// The host of this build.
std::unique_ptr<AppBuilder> create_app_builder();

// The path resolver of a host for the given bundle identifier.
std::unique_ptr<PathResolver> make_path_resolver(std::string identifier);

}  // namespace zintrel::host
