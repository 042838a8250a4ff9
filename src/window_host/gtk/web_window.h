// One window of the GTK host: a top-level GTK window holding a web view that shows a page of the
// embedded front end, with the message channel of that page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/window.h"
#include "host/window_operations.h"

namespace zintrel::window_host::gtk {

class WebWindow;

// What a window reports to the application that owns it, on the event-loop thread.
class WindowOwner {
 public:
  virtual ~WindowOwner() = default;
  virtual host::AppHandle& owner_app() = 0;
  // The window with this label, or nullptr; on the event-loop thread.
  virtual WebWindow* window_named(std::string_view label) = 0;
  virtual void on_window_event(WebWindow& window, host::WindowEvent& event) = 0;
  // One call message of the page; `reply` answers it and must be answered exactly once.
  virtual void on_page_message(WebWindow& window, JSCValue* message,
                               WebKitScriptMessageReply* reply) = 0;
  // The native window is gone; the owner may release this object from an idle callback.
  virtual void on_window_destroyed(WebWindow& window) = 0;
};

struct WebViewOptions {
  WebKitWebContext* context = nullptr;
  bool developer_extras = false;
  // Set only while a WebDriver session drives this process.
  bool controlled_by_automation = false;
};

// The operations of host::Window may be asked from any thread: each runs on the event-loop
// thread, on the window that then holds this one's label, and fails with "the window is
// closed" once it is gone.
class WebWindow final : public host::Window, public host::WindowControls {
 public:
  WebWindow(WindowOwner& owner, const host::WindowConfig& config, const WebViewOptions& options);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // Window
  std::string label() const override { return config_.label; }
  host::AppHandle& app() override { return owner_.owner_app(); }
  Result<bool> is_visible() const override;
  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status set_focus() override;
  Status close() override;
  Status set_ignore_cursor_events(bool ignore) override;
  Result<double> scale_factor() const override;
  void set_event_handler(host::OwnWindowEventHandler handler) override;

  // WindowControls
  bool is_maximized() const override;
  bool can_maximize() const override;
  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void request_close() override;
  Status start_dragging() override;
  // Also host::Window's.
  Status set_size(double width, double height) override;

  // The URI of the page shown now.
  std::string page_uri() const;
  // Runs a script of the host's own in the page; fire and forget.
  void run_page_script(const std::string& script);

  WebKitWebView* web_view() const { return view_; }
  GtkWindow* native() const { return GTK_WINDOW(window_); }
  // Clears the destroyed flag's owner link and destroys the native window.
  void destroy();
  // The native window is gone (destroyed, or closing).
  bool closed() const { return destroyed_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  void report(host::WindowEventKind kind);
  void report(host::WindowEvent& event);
  // Runs `work` on this window (found again by label) on the event-loop thread.
  template <class T>
  T on_loop(std::function<T(WebWindow&)> work) const;

  WindowOwner& owner_;
  host::WindowConfig config_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  int last_width_ = 0;
  int last_height_ = 0;
  int last_x_ = 0;
  int last_y_ = 0;
  bool destroyed_ = false;
  host::OwnWindowEventHandler own_handler_;
};

}  // namespace zintrel::window_host::gtk
