// The GTK host of the Linux build: the running application with its web windows, its
// notification-area icon, dialogs and the pages' message channel.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/app_builder.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/desktop.h"
#include "host/front_end_server.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"
#include "host/window.h"
#include "window_host/bridge/bridge.h"
#include "window_host/gtk/tray_indicator.h"
#include "window_host/gtk/web_view_fonts.h"
#include "window_host/gtk/web_window.h"

namespace zintrel::window_host::gtk {

class GtkApp final : public host::AppHandle, public HostOperations, public WindowOwner {
 public:
  GtkApp(host::AppContext context, host::ManagedStates states,
         host::WindowEventHandler window_handler);
  ~GtkApp() override;

  // Puts the web view's font configuration in place (`fonts`), starts GTK on this thread,
  // creates the configured windows, runs the setup hook and then the loop until the
  // application ends; gives the exit code.
  [[nodiscard]] Result<int> run(const host::SetupHook& setup, WebViewFontSetup& fonts);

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

  // WindowOwner
  host::AppHandle& owner_app() override { return *this; }
  WebWindow* window_named(std::string_view label) override { return find_window(label); }
  void on_window_event(WebWindow& window, host::WindowEvent& event) override;
  void on_page_message(WebWindow& window, JSCValue* message,
                       WebKitScriptMessageReply* reply) override;
  void on_window_destroyed(WebWindow& window) override;

 private:
  [[nodiscard]] Status create_web_context();
  GtkWindow* native_window(std::string_view label) const;
  WebWindow* find_window(std::string_view label) const;

  host::AppContext context_;
  host::ManagedStates states_;
  host::WindowEventHandler window_handler_;
  std::unique_ptr<host::PathResolver> resolver_;
  host::AssetProvider assets_;
  host::FrontEndSite site_;
  WebKitWebContext* web_context_ = nullptr;
  bool automation_ = false;
  WebViewOptions view_options_;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
  std::unique_ptr<TrayIndicator> tray_;
  std::filesystem::path data_dir_;
  int exit_code_ = 0;
};

}  // namespace zintrel::window_host::gtk
