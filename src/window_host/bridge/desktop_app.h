// What the two window hosts' running applications share apart from their toolkits: the context,
// shared states and folders every handler reads, the host operations that are not native, the
// save dialog of back-end commands, and how the application ends.
//
// How the application ends: once the window `main` is gone (closed, and not kept by the
// window-event handler) or no window is left, the host removes its icon and its other windows
// and ends its event loop; its builder then ends the process at once with the loop's exit code
// (`run_to_the_end`). Workers of the async runtime, the game-session watcher and the save
// dialog's callers may still hold the application then, so nothing of it is torn down while the
// process lives.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "host/app_builder.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/asset_provider.h"
#include "host/front_end_server.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"
#include "host/window.h"
#include "host/window_operations.h"
#include "platform/process.h"
#include "window_host/bridge/bridge.h"
#include "window_host/bridge/loop_ended.h"

namespace zintrel::window_host {

// The window whose end ends the application.
inline constexpr std::string_view kMainWindowLabel = "main";

// Whether the application ends now that the window labelled `gone` is gone and `left` windows
// remain.
bool ends_the_application(std::string_view gone, std::size_t left);

class DesktopApp : public host::AppHandle, public HostOperations {
 public:
  // `origin` is the origin the host serves its pages under.
  DesktopApp(host::AppContext context, host::ManagedStates states,
             host::WindowEventHandler window_handler, std::string origin);

  // AppHandle
  const host::PathResolver& path() const final { return *resolver_; }
  host::ManagedStates& states() final { return states_; }
  const host::AppContext& context() const final { return context_; }
  void emit(std::string_view event, std::string payload_json) final;
  void emit_to(std::string_view window, std::string_view event, std::string payload_json) final;
  host::Window* get_window(std::string_view label) final;

  // HostOperations
  Result<std::string> window_operation(std::string_view target, std::string_view operation,
                                       const JsonValue& args) final;
  // start_anew with this process's own executable and this application's `exit`.
  Status restart_process() final;
  // Every page receives every event, so listening to one needs no bookkeeping.
  std::optional<Result<std::string>> other_operation(std::string_view window, std::string_view key,
                                                     const JsonValue& args) override;

 protected:
  // An open window, as the shared operations act on it.
  struct OpenWindowRef {
    host::Window* window = nullptr;
    host::WindowControls* controls = nullptr;
  };

  // The toolkit's part of the operations above.
  // Runs `work` on the event-loop thread and returns once it has run, from any thread (inline
  // there); returns without running it when the loop went first.
  virtual void run_on_loop(const std::function<void()>& work) = 0;
  // Queues `work` on the event-loop thread and returns at once, from any thread.
  virtual void post_to_loop(std::function<void()> work) = 0;
  // On the event-loop thread: the open window labelled `label`, or nulls.
  virtual OpenWindowRef open_window_ref(std::string_view label) = 0;
  // On the event-loop thread: hands an event message (event_message_json) to the page of the
  // window labelled `*label`, or of every window when there is no label.
  virtual void send_event(const std::optional<std::string>& label, const std::string& message) = 0;

  // Hands an event of `window` to the registered window-event handler.
  void handle_window_event(host::Window& window, host::WindowEvent& event);
  // Registers the save dialog back-end commands ask for from a worker (host::SaveDialogService):
  // this host's save_dialog, refused on the event-loop thread (`on_loop_thread`), whose wait
  // would stop the loop the dialog runs on.
  void register_save_dialog(std::function<bool()> on_loop_thread);

  host::AppContext context_;
  host::ManagedStates states_;
  host::WindowEventHandler window_handler_;
  std::unique_ptr<host::PathResolver> resolver_;
  host::AssetProvider assets_;
  host::FrontEndSite site_;
};

// Starts `program` anew without arguments, then ends this application through `exit` with 0
// (the host's exit, which removes its icon and windows first). Returns only when the program
// could not be started, or when `exit` returned.
[[nodiscard]] Status start_anew(const std::filesystem::path& program,
                                const std::function<void(int)>& exit);

// Registers the updater as a shared state when start-up asked for its plugin.
void register_updater(const std::vector<host::Plugin>& plugins, const host::AppContext& context,
                      host::ManagedStates& states);

// Runs `app` (`run` calls its run) until the application ends, then ends the process at once
// with the loop's exit code. A failure is handed back for start-up to report, which ends the
// process too; the application is left standing meanwhile, for the reason above.
template <class App, class Run>
Result<int> run_to_the_end(std::unique_ptr<App> app, Run run) {
  Result<int> ran = run(*app);
  if (ran.ok()) platform::exit_process_now(*ran);
  (void)app.release();
  return ran;
}

}  // namespace zintrel::window_host
