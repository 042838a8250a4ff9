// The Windows host's running application: its native windows with their web views, the message
// loop of the thread that runs it, the notification-area icon, the dialogs and the pages' calls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/app_builder.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/desktop.h"
#include "host/managed_states.h"
#include "host/window.h"
#include "window_host/bridge/bridge.h"
#include "window_host/bridge/desktop_app.h"
#include "window_host/bridge/window_table.h"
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
class Win32App final : public DesktopApp, public NativeWindowOwner {
 public:
  Win32App(host::AppContext context, host::ManagedStates states,
           host::WindowEventHandler window_handler, WebViewLoading web_view);
  ~Win32App() override;

  // On the calling thread, which becomes the event-loop thread: joins the single-threaded COM
  // apartment, finds the web view (else tells the user what is missing and fails with it),
  // creates the configured windows, runs the setup hook and then the loop until the application
  // ends (see DesktopApp); gives the exit code, or the error of a web view of `main` that failed
  // meanwhile.
  [[nodiscard]] Result<int> run(const host::SetupHook& setup);

  // AppHandle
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

  // NativeWindowOwner
  host::AppHandle& owner_app() override { return *this; }
  NativeWindow* window_named(std::string_view label) override;
  void on_window_event(NativeWindow& window, host::WindowEvent& event) override;
  void on_window_destroyed(NativeWindow& window) override;

  // The icon, while there is one; on the event-loop thread.
  TrayIcon* tray_icon() const { return tray_.get(); }

 private:
  // DesktopApp
  void run_on_loop(const std::function<void()>& work) override;
  void post_to_loop(std::function<void()> work) override;
  OpenWindowRef open_window_ref(std::string_view label) override;
  void send_event(const std::optional<std::string>& label, const std::string& message) override;

  struct OpenWindow {
    std::unique_ptr<NativeWindow> native;
    std::unique_ptr<WebViewHost> web_view;  // destroyed before its window
    bool closed() const { return native->closed(); }
  };

  [[nodiscard]] Result<NativeWindow*> open_window(const host::WindowConfig& config);
  [[nodiscard]] Status start_web_views(const WebViewEntryPoints& loader);
  // Posts a text to the page of one window.
  void send_to_page(std::string_view label, const std::string& text);
  // The web view of the window `label` failed once the loop ran. A window other than `main`
  // closes alone; for `main` the user is told, and the loop ends with the failure.
  void fail_web_view(const std::string& label, const std::string& detail);
  // Removes the icon and every window, without reporting anything.
  void close_everything();
  HWND native_handle(std::string_view label);
  DialogHost dialog_host();

  WebViewLoading web_view_loading_;
  std::unique_ptr<MainThread> loop_;
  std::unique_ptr<WebViewEnvironment> environment_;
  std::unique_ptr<PageChannel> channel_;
  WindowTable<OpenWindow> windows_;
  std::unique_ptr<TrayIcon> tray_;
  std::optional<WebViewFailure> failure_;
  bool com_joined_ = false;
  int exit_code_ = 0;
};

// The builder of the Windows host with the web view found by `web_view` (a test's).
std::unique_ptr<host::AppBuilder> create_win32_app_builder(WebViewLoading web_view);

}  // namespace zintrel::window_host::win32
