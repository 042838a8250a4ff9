#include "window_host/gtk/web_window.h"

#include "window_host/bridge/page_message.h"
#include "window_host/gtk/main_thread.h"
#include "window_host/gtk/page_message.h"

namespace zintrel::window_host::gtk {
namespace {

constexpr const char* kMessageHandler = "zintrel";

// The page learns its window's label before any of its scripts run; the host itself never
// trusts what a page says about its window.
WebKitUserScript* label_script(std::string_view label) {
  const std::string source = window_label_script(label);
  return webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
}

void apply_geometry(GtkWindow* window, const host::WindowConfig& config) {
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  GdkGeometry hints{};
  int mask = 0;
  if (config.min_width || config.min_height) {
    hints.min_width = static_cast<int>(config.min_width.value_or(0));
    hints.min_height = static_cast<int>(config.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    hints.max_width = static_cast<int>(config.max_width.value_or(G_MAXINT16));
    hints.max_height = static_cast<int>(config.max_height.value_or(G_MAXINT16));
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask)
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  if (config.x && config.y) {
    gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
  } else if (config.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
}

constexpr const char* kClosed = "the window is closed";

// GTK holds a window it may not resize at its content's natural size, which set_size could then
// not change; such a window stays resizable for GTK and is held at its size by the hints.
void hold_size(GtkWindow* window, int width, int height) {
  GdkGeometry hints{};
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &hints,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// A window whose page paints only part of it: the rest shows what lies below, which needs a
// visual with an alpha channel (a compositing display) and a web view without a background.
void make_transparent(GtkWidget* window, WebKitWebView* view) {
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
    gtk_widget_set_visual(window, rgba);
  }
  gtk_widget_set_app_paintable(window, TRUE);
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
}

}  // namespace

template <class T>
T WebWindow::on_loop(std::function<T(WebWindow&)> work) const {
  return run_on_main<T>([&owner = owner_, label = config_.label, work]() -> T {
    WebWindow* window = owner.window_named(label);
    if (!window || window->destroyed_) return Fail(kClosed);
    return work(*window);
  });
}

WebWindow::WebWindow(WindowOwner& owner, const host::WindowConfig& config,
                     const WebViewOptions& options)
    : owner_(owner), config_(config) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = native();
  if (config.title) gtk_window_set_title(window, config.title->c_str());
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focusable);
  // Without focus a window opens without taking the focus from the one that has it.
  if (!config.focus) gtk_window_set_focus_on_map(window, FALSE);
  apply_geometry(window, config);
  if (!config.resizable) {
    hold_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::zintrel", G_CALLBACK(on_message),
                   this);
  WebKitUserScript* script = label_script(config.label);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", options.context, "user-content-manager", content,
      "is-controlled-by-automation", options.controlled_by_automation, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, options.developer_extras);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The pages draw nothing that needs the GPU path; with it (and a software GL, as on a virtual
  // display) the web process holds about 120 MiB more for a handful of layers and starts later.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  if (config.transparent) make_transparent(window_, view_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);

  webkit_web_view_load_uri(view_, app_page_uri(config.url, kAppOrigin).c_str());
  if (config.maximized) gtk_window_maximize(window);
  if (config.visible) {
    gtk_widget_show_all(window_);
    if (config.focus) gtk_window_present(window);
  } else {
    gtk_widget_show(GTK_WIDGET(view_));
  }
}

WebWindow::~WebWindow() { destroy(); }

void WebWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

Result<bool> WebWindow::is_visible() const {
  if (destroyed_) return Fail("the window is closed");
  return static_cast<bool>(gtk_widget_get_visible(window_));
}

Status WebWindow::show() {
  return on_loop<Status>([](WebWindow& window) -> Status {
    gtk_widget_show(window.window_);
    return Ok();
  });
}

Status WebWindow::hide() {
  if (destroyed_) return Fail("the window is closed");
  gtk_widget_hide(window_);
  return Ok();
}

Status WebWindow::unminimize() {
  if (destroyed_) return Fail("the window is closed");
  gtk_window_deiconify(native());
  return Ok();
}

Status WebWindow::set_focus() {
  if (destroyed_) return Fail("the window is closed");
  gtk_window_present(native());
  return Ok();
}

bool WebWindow::is_maximized() const { return !destroyed_ && gtk_window_is_maximized(native()); }

bool WebWindow::can_maximize() const { return config_.resizable && config_.maximizable; }

void WebWindow::minimize() {
  if (!destroyed_ && config_.minimizable) gtk_window_iconify(native());
}

void WebWindow::maximize() {
  if (!destroyed_) gtk_window_maximize(native());
}

void WebWindow::unmaximize() {
  if (!destroyed_) gtk_window_unmaximize(native());
}

void WebWindow::request_close() {
  // Goes through delete-event, so the window-event handler decides as for the system's close.
  if (!destroyed_) gtk_window_close(native());
}

Status WebWindow::start_dragging() {
  if (destroyed_) return Fail("the window is closed");
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return Fail("there is no pointer to drag the window with");
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(native(), GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
  return Ok();
}

Status WebWindow::set_size(double width, double height) {
  return on_loop<Status>([width, height](WebWindow& window) -> Status {
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (!window.config_.resizable) hold_size(window.native(), w, h);
    gtk_window_resize(window.native(), w, h);
    return Ok();
  });
}

Status WebWindow::close() {
  // Unlike destroy(), the destroy signal still reaches the owner, which forgets the window.
  return on_loop<Status>([](WebWindow& window) -> Status {
    gtk_widget_destroy(window.window_);
    return Ok();
  });
}

Status WebWindow::set_ignore_cursor_events(bool ignore) {
  return on_loop<Status>([ignore](WebWindow& window) -> Status {
    // An empty input shape lets every press and motion reach the window below; none restores
    // the whole window's.
    cairo_region_t* nowhere = ignore ? cairo_region_create() : nullptr;
    gtk_widget_input_shape_combine_region(window.window_, nowhere);
    if (nowhere) cairo_region_destroy(nowhere);
    return Ok();
  });
}

Result<double> WebWindow::scale_factor() const {
  return on_loop<Result<double>>([](WebWindow& window) -> Result<double> {
    return static_cast<double>(gtk_widget_get_scale_factor(window.window_));
  });
}

void WebWindow::set_event_handler(host::OwnWindowEventHandler handler) {
  (void)on_loop<Status>([handler = std::move(handler)](WebWindow& window) -> Status {
    window.own_handler_ = handler;
    return Ok();
  });
}

std::string WebWindow::page_uri() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? uri : "";
}

void WebWindow::run_page_script(const std::string& script) {
  if (destroyed_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebWindow::report(host::WindowEventKind kind) {
  host::WindowEvent event{kind};
  report(event);
}

void WebWindow::report(host::WindowEvent& event) {
  if (own_handler_) own_handler_(event);
  owner_.on_window_event(*this, event);
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  host::WindowEvent event{host::WindowEventKind::close_requested};
  window->report(event);
  return event.prevent_close ? TRUE : FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  window->destroyed_ = true;
  window->report(host::WindowEventKind::destroyed);
  window->owner_.on_window_destroyed(*window);
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  if (event->width != window->last_width_ || event->height != window->last_height_) {
    window->last_width_ = event->width;
    window->last_height_ = event->height;
    window->report(host::WindowEventKind::resized);
  }
  if (event->x != window->last_x_ || event->y != window->last_y_) {
    window->last_x_ = event->x;
    window->last_y_ = event->y;
    // GTK gives logical pixels; the event carries physical ones, as every host's does.
    const int scale = gtk_widget_get_scale_factor(window->window_);
    host::WindowEvent moved{host::WindowEventKind::moved};
    moved.x = event->x * scale;
    moved.y = event->y * scale;
    window->report(moved);
  }
  return FALSE;
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->report(host::WindowEventKind::focused);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->report(host::WindowEventKind::unfocused);
  return FALSE;
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  window->owner_.on_page_message(*window, value, reply);
  return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
  // Pages never open further windows of their own.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

}  // namespace zintrel::window_host::gtk
