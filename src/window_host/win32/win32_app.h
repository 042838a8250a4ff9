// The Windows host's running application: its native windows with their web views, the message
// loop of the thread that runs it, the notification-area icon, the dialogs and the pages' calls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/app_builder.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/asset_provider.h"
#include "host/desktop.h"
#include "host/front_end_server.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"
#include "host/window.h"
#include "window_host/bridge/bridge.h"
#include "window_host/win32/dialogs.h"
#include "window_host/win32/main_thread.h"
#include "window_host/win32/missing_runtime.h"
#include "window_host/win32/native_window.h"
#include "window_host/win32/page_channel.h"
#include "window_host/win32/tray_icon.h"
#include "window_host/win32/web_view_environment.h"
#include "window_host/win32/web_view_host.h"

namespace zintrel::window_host::win32 {

// Finds the loader and the runtime before any window opens (find_web_view beside the program;
// a test's own entry points).
using WebViewLoading = std::function<Expected<WebViewEntryPoints, WebViewFailure>()>;

// The loader beside the running program, and an installed runtime.
WebViewLoading web_view_beside_program();

// Everything but the constructor and `run` happens on the event-loop thread, or is carried there
// from the calling thread and waited for (inline when called there).
class Win32App final : public host::AppHandle, public HostOperations, public NativeWindowOwner {
 public:
  Win32App(host::AppContext context, host::ManagedStates states,
           host::WindowEventHandler window_handler, WebViewLoading web_view);
  ~Win32App() override;

  // On the calling thread, which becomes the event-loop thread: joins the single-threaded COM
  // apartment, finds the web view (else tells the user what is missing and fails with it),
  // creates the configured windows, runs the setup hook and then the loop until the last window
  // is gone; gives the exit code, or the error of a web view that failed meanwhile.
  [[nodiscard]] Result<int> run(const host::SetupHook& setup);

  // AppHandle
  const host::PathResolver& path() const override { return *resolver_; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }
  void emit(std::string_view event, std::string payload_json) override;
  void emit_to(std::string_view window, std::string_view event, std::string payload_json) override;
  host::Window* get_window(std::string_view label) override;
  Result<host::Window*> create_window(const host::WindowConfig& config) override;
  Status create_tray_icon(host::TrayIconOptions settings) override;
  void show_message_dialog(host::MessageDialogOptions settings) override;
  void exit(int code) override;

  // HostOperations
  Result<std::vector<std::string>> open_dialog(std::string_view window,
                                               const FileDialogOptions& options) override;
  Result<std::optional<std::string>> save_dialog(std::string_view window,
                                                 const FileDialogOptions& options) override;
  Status message_dialog(std::string_view window,
                        const host::MessageDialogOptions& settings) override;
  Status open_url(std::string_view url) override;
  Result<std::string> window_operation(std::string_view target, std::string_view operation,
                                       const JsonValue& args) override;
  Status restart_process() override;
  std::optional<Result<std::string>> other_operation(std::string_view window, std::string_view key,
                                                     const JsonValue& args) override;

  // NativeWindowOwner
  host::AppHandle& owner_app() override { return *this; }
  NativeWindow* window_named(std::string_view label) override;
  void on_window_event(NativeWindow& window, host::WindowEvent& event) override;
  void on_window_destroyed(NativeWindow& window) override;

  // The icon, while there is one; on the event-loop thread.
  TrayIcon* tray_icon() const { return tray_.get(); }

 private:
  struct OpenWindow {
    std::unique_ptr<NativeWindow> native;
    std::unique_ptr<WebViewHost> web_view;  // destroyed before its window
  };

  [[nodiscard]] Result<NativeWindow*> open_window(const host::WindowConfig& config);
  [[nodiscard]] Status start_web_views(const WebViewEntryPoints& loader);
  // Posts a text to the page of one window, or of every window.
  void send_to_page(std::string_view label, const std::string& text);
  void send_to_pages(const std::string& text);
  // A web view that failed once the loop ran: the user is told, and the loop ends with it.
  void fail_web_view(const std::string& detail);
  HWND native_handle(std::string_view label);
  DialogHost dialog_host();

  host::AppContext context_;
  host::ManagedStates states_;
  host::WindowEventHandler window_handler_;
  WebViewLoading web_view_loading_;
  std::unique_ptr<host::PathResolver> resolver_;
  host::AssetProvider assets_;
  host::FrontEndSite site_;
  std::unique_ptr<MainThread> loop_;
  std::unique_ptr<WebViewEnvironment> environment_;
  std::unique_ptr<PageChannel> channel_;
  std::map<std::string, OpenWindow, std::less<>> windows_;
  std::unique_ptr<TrayIcon> tray_;
  std::optional<WebViewFailure> failure_;
  bool com_joined_ = false;
  int exit_code_ = 0;
};

// The builder of the Windows host with the web view found by `web_view` (a test's).
std::unique_ptr<host::AppBuilder> create_win32_app_builder(WebViewLoading web_view);

}  // namespace zintrel::window_host::win32
