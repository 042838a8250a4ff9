// The GTK host of the Linux build: the running application with its web windows, its
// notification-area icon, dialogs and the pages' message channel.
#pragma once

#include <filesystem>
#include <memory>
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
#include "window_host/gtk/tray_indicator.h"
#include "window_host/gtk/web_view_fonts.h"
#include "window_host/gtk/web_window.h"

namespace zintrel::window_host::gtk {

class GtkApp final : public DesktopApp, public WindowOwner {
 public:
  GtkApp(host::AppContext context, host::ManagedStates states,
         host::WindowEventHandler window_handler);
  ~GtkApp() override;

  // Puts the web view's font configuration in place (`fonts`), starts GTK on this thread,
  // creates the configured windows, runs the setup hook and then the loop until the
  // application ends (see DesktopApp); gives the exit code.
  [[nodiscard]] Result<int> run(const host::SetupHook& setup, WebViewFontSetup& fonts);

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

  // WindowOwner
  host::AppHandle& owner_app() override { return *this; }
  WebWindow* window_named(std::string_view label) override { return find_window(label); }
  void on_window_event(WebWindow& window, host::WindowEvent& event) override;
  void on_page_message(WebWindow& window, JSCValue* message,
                       WebKitScriptMessageReply* reply) override;
  void on_window_destroyed(WebWindow& window) override;

 private:
  // DesktopApp
  void run_on_loop(const std::function<void()>& work) override;
  void post_to_loop(std::function<void()> work) override;
  OpenWindowRef open_window_ref(std::string_view label) override;
  void send_event(const std::optional<std::string>& label, const std::string& message) override;

  struct OpenWindow {
    std::unique_ptr<WebWindow> window;
    bool closed() const { return window->closed(); }
  };

  [[nodiscard]] Status create_web_context();
  GtkWindow* native_window(std::string_view label);
  // The window with this label, closed or not.
  WebWindow* find_window(std::string_view label);
  // Removes the icon and every window, without reporting anything.
  void close_everything();

  WebKitWebContext* web_context_ = nullptr;
  bool automation_ = false;
  WebViewOptions view_options_;
  WindowTable<OpenWindow> windows_;
  std::unique_ptr<TrayIndicator> tray_;
  std::filesystem::path data_dir_;
  int exit_code_ = 0;
};

}  // namespace zintrel::window_host::gtk
