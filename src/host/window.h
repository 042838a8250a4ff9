// A window of the application as the window-event handler sees it, and the events it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/result.h"

namespace zintrel::host {

class AppHandle;

enum class WindowEventKind { close_requested, destroyed, focused, unfocused, resized, moved };

struct WindowEvent {
  WindowEventKind kind;
  // For close_requested: set by a handler to keep the window open.
  bool prevent_close = false;
  // For moved: the window's new left and top edge in physical pixels.
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A window as the windowing system that shows it knows it, for the system calls the host's own
// operations leave out (an attribute of the desktop window manager, say).
struct NativeWindowHandle {
  enum class Kind { none, win32_hwnd };
  Kind kind = Kind::none;
  void* pointer = nullptr;  // for win32_hwnd, the HWND
};

// A window's own handler, beside the application's window-event handler; on the event-loop
// thread.
using OwnWindowEventHandler = std::function<void(const WindowEvent&)>;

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

  // The operations below may be asked from any thread; the host carries them out on its
  // event-loop thread. A host that cannot do one keeps its default failure.
  // Logical pixels.
  [[nodiscard]] virtual Status set_size(double /*width*/, double /*height*/) {
    return Fail("this window cannot be resized");
  }
  // Destroys the window at once; no close request is reported.
  [[nodiscard]] virtual Status close() { return Fail("this window cannot be closed"); }
  // On: mouse input passes through the window to whatever lies below it.
  [[nodiscard]] virtual Status set_ignore_cursor_events(bool /*ignore*/) {
    return Fail("this window cannot let mouse input through");
  }
  // The ratio of physical to logical pixels of the window's display.
  [[nodiscard]] virtual Result<double> scale_factor() const {
    return Fail("this window has no scale factor");
  }
  // Replaces the window's own handler.
  virtual void set_event_handler(OwnWindowEventHandler /*handler*/) {}
  // The window's native handle while it is open; none from a host that hands out none, and
  // once the window is gone.
  virtual NativeWindowHandle native_handle() const { return {}; }
};

}  // namespace zintrel::host
