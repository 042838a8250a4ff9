// The desktop application host: what start-up registers with it and what its handlers get.
// The window host of each build implements AppBuilder; until a window host is present, the
// headless host runs the application without windows.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "common/json_read.h"
#include "common/result.h"
#include "host/app_context.h"
#include "host/desktop.h"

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

  // Sends an event to the listeners of every window's page. The payload is a JSON text; the
  // call never blocks on the pages and may be made from any thread.
  virtual void emit(std::string_view event, std::string payload_json) = 0;

  // Desktop operations of the event-loop thread. A host without windows (the headless host,
  // test stand-ins) keeps these defaults: no window, an icon that shows nowhere, no dialog.
  // The window with this label, or nullptr; valid until the event-loop thread returns.
  virtual Window* get_window(std::string_view /*label*/) { return nullptr; }
  // Puts the icon in the notification area. No running notification-area host is no failure.
  [[nodiscard]] virtual Status create_tray_icon(TrayIconOptions /*settings*/) { return Ok(); }
  // Hands a message dialog to the event-loop thread and returns without waiting for it.
  virtual void show_message_dialog(MessageDialogOptions /*settings*/) {}
  // Ends the application: the host removes its icon and windows, then the process exits with
  // `code` at once.
  virtual void exit(int /*code*/) {}
};

// What the page receives for one call: the value its call completes with (success) or fails
// with (failure), each as JSON text.
struct Reply {
  bool success = false;
  std::string json;
  friend bool operator==(const Reply&, const Reply&) = default;
};

// Answers one call of the front end exactly once. Copies of the handle's guard share its state,
// so whoever answers first wins and every later answer is dropped; the page never sees two.
class ReplyHandle {
  struct State;

 public:
  using Deliver = std::function<void(Reply)>;

  // Lets the host (or a command's fault boundary) answer a call whose handle has moved on or
  // was released unanswered, so that no call of the page stays pending.
  class Guard {
   public:
    bool answered() const { return !state_ || state_->answered.load(); }
    // Answers with the error text when nobody has answered yet; gives whether it did.
    bool fail_if_pending(std::string_view error_text) const {
      return state_ && state_->answer({false, error_json(error_text)});
    }

   private:
    friend class ReplyHandle;
    explicit Guard(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  ReplyHandle() = default;  // answers nothing; for a call that has none
  explicit ReplyHandle(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver))) {}
  ReplyHandle(ReplyHandle&&) noexcept = default;
  ReplyHandle& operator=(ReplyHandle&&) noexcept = default;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;

  // Answers with a JSON text as the success value; consumes the handle.
  void succeed(std::string json) && { take({true, std::move(json)}); }
  // Answers with the error text, as a JSON string, as the failure value; consumes the handle.
  void fail(std::string_view error_text) && { take({false, error_json(error_text)}); }

  // Whether this handle can still answer (it was not consumed, moved from or answered
  // through its guard).
  bool pending() const { return state_ && !state_->answered.load(); }
  Guard guard() const { return Guard(state_); }

  // An error text as a JSON string. Bytes that are not UTF-8 become U+FFFD, so an error
  // always reaches the page.
  static std::string error_json(std::string_view error_text) {
    return nlohmann::json(std::string(error_text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

 private:
  struct State {
    explicit State(Deliver d) : deliver(std::move(d)) {}
    bool answer(Reply reply) {
      if (answered.exchange(true)) return false;
      if (deliver) deliver(std::move(reply));
      return true;
    }
    std::atomic<bool> answered{false};
    Deliver deliver;
  };

  void take(Reply reply) {
    if (!state_) return;
    std::shared_ptr<State> state = std::move(state_);
    state->answer(std::move(reply));
  }

  std::shared_ptr<State> state_;
};

// The arguments of a call: the JSON value the page sent, or a raw byte body.
using CommandArgs = std::variant<JsonValue, std::vector<std::uint8_t>>;

// One call of the front end as the host hands it to the command handler: the command name, its
// arguments, the calling window ("main" or "hud") and the handle that answers it.
struct CommandCall {
  std::string name;
  CommandArgs args;
  std::string window;
  ReplyHandle reply;
};

// A window of the application, as the window-event handler sees it.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  // The application the window belongs to.
  virtual AppHandle& app() = 0;
  [[nodiscard]] virtual Result<bool> is_visible() const = 0;
  [[nodiscard]] virtual Status show() = 0;
  [[nodiscard]] virtual Status hide() = 0;
  [[nodiscard]] virtual Status unminimize() = 0;
  [[nodiscard]] virtual Status set_focus() = 0;
};

enum class WindowEventKind { close_requested, destroyed, focused, unfocused, resized, moved };

struct WindowEvent {
  WindowEventKind kind;
  // For close_requested: set by a handler to keep the window open.
  bool prevent_close = false;
};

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
  // ends; gives the loop's exit code, or the host's error when building or running failed.
  [[nodiscard]] virtual Result<int> run(AppContext context) = 0;
};

// The host of this build.
std::unique_ptr<AppBuilder> create_app_builder();

// The path resolver of a host for the given bundle identifier.
std::unique_ptr<PathResolver> make_path_resolver(std::string identifier);

}  // namespace zintrel::host
