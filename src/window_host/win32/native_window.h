// One window of the Windows host: a top-level native window made from a WindowConfig, which a
// web view's child window fills. Sizes in the configuration and in set_size are logical pixels,
// scaled by the window's DPI; a configured place is made at the DPI of the monitor where it
// lands, which the window then has; moved events carry physical pixels.
//
// A frameless window that may be resized keeps the system's frame styles, so snapping, the
// Win+arrow keys, the task bar's minimise and the shadow work. WM_NCCALCSIZE takes only the top
// of its frame (the caption and the top border): the left, right and bottom borders stay, drawn
// invisibly by the desktop outside the window's visible edge, and the system resizes from them
// itself. The top edge lies over the page, whose web view would take every pointer message
// there; a strip of the window's own lies above it, composed all but invisibly over the page,
// answers the hit test there with the top edge and hands its presses to the window. The content
// fills the whole client area. A frameless window that may not be resized is a plain pop-up; a tool
// window when it skips the task bar.
//
// A transparent window has no redirection surface: where its content paints nothing, what lies
// below it shows. A window that lets the pointer through is layered and transparent to the
// system's hit test.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/window.h"
#include "host/window_operations.h"
#include "window_host/win32/main_thread.h"

namespace zintrel::window_host::win32 {

class NativeWindow;

// What a window reports to the application that owns it, on the event-loop thread.
class NativeWindowOwner {
 public:
  virtual ~NativeWindowOwner() = default;
  virtual host::AppHandle& owner_app() = 0;
  // The live window with this label, or nullptr.
  virtual NativeWindow* window_named(std::string_view label) = 0;
  virtual void on_window_event(NativeWindow& window, host::WindowEvent& event) = 0;
  // The native window is gone; the owner may release this object from a posted closure.
  virtual void on_window_destroyed(NativeWindow& window) = 0;
};

// What fills the window's client area (the web view's controller), told on the event-loop
// thread.
struct WindowContent {
  // The content's bounds in client coordinates, after every change of the window's size.
  std::function<void(const RECT&)> place;
  // The window was activated: the keyboard focus belongs in the content.
  std::function<void()> focus;
  // The window moved on the screen (the content's bounds in the client area stay).
  std::function<void()> moved;
};

// The operations of host::Window may be asked from any thread: each runs on the event-loop
// thread, inline when asked there, on the window that then holds this one's label, and fails
// with "the window is closed" once it is gone.
class NativeWindow final : public host::Window, public host::WindowControls {
 public:
  // Makes the native window, hidden, at its configured size and place; on the event-loop
  // thread. `open` shows it as configured.
  [[nodiscard]] static Result<std::unique_ptr<NativeWindow>> create(
      NativeWindowOwner& owner, const MainThread& loop, const host::WindowConfig& config);
  ~NativeWindow() override;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Shows the window as configured (visible, maximised, taking the focus or not).
  void open();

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
  // Its HWND.
  host::NativeWindowHandle native_handle() const override;

  // WindowControls, on the event-loop thread.
  bool is_maximized() const override;
  bool can_maximize() const override;
  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void request_close() override;
  // Starts the system's move loop, which runs once this returns and ends when the primary
  // button is released.
  Status start_dragging() override;
  // Also host::Window's.
  Status set_size(double width, double height) override;

  HWND handle() const { return window_; }
  const host::WindowConfig& config() const { return config_; }
  // Where the content goes: the whole client area.
  RECT content_bounds() const;
  // Sets what fills the window and places it at once; on the event-loop thread.
  void set_content(WindowContent content);
  // Destroys the native window without reporting anything to the owner.
  void destroy();
  // The native window is gone, or going.
  bool closed() const { return destroyed_; }

 private:
  NativeWindow(NativeWindowOwner& owner, const MainThread& loop, const host::WindowConfig& config)
      : owner_(owner), loop_(loop), config_(config) {}
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  // Whether the frame is ours to remove (frameless, with the system's frame styles).
  bool frame_removed() const;
  // What the window adds to its client area on each side, in physical pixels at its DPI: the
  // system's frame, or only the borders that stay of it when the frame is removed.
  RECT frame() const;
  // The height of the top edge that resizes the window, in physical pixels; 0 where the window
  // is not resized from it.
  int top_edge() const;
  // The hit test of the window's own top edge, or HTNOWHERE where the point is not on it.
  LRESULT hit_test_top_edge(POINT screen) const;
  void place_top_edge();
  // Physical pixels of `logical` at the window's DPI.
  int physical(double logical) const;
  void place_content();
  void report(host::WindowEventKind kind);
  void report(host::WindowEvent& event);
  template <class T>
  T on_loop(std::function<T(NativeWindow&)> work) const;

  NativeWindowOwner& owner_;
  const MainThread& loop_;
  host::WindowConfig config_;
  HWND window_ = nullptr;
  // The strip over the top edge, a child of the window; null where the frame stays.
  HWND top_edge_ = nullptr;
  WindowContent content_;
  host::OwnWindowEventHandler own_handler_;
  SIZE last_size_{-1, -1};
  POINT last_position_{0, 0};
  bool positioned_ = false;
  bool destroyed_ = false;
};

}  // namespace zintrel::window_host::win32
