// A window of the application as the window-event handler sees it, and the events it reports.
#pragma once

#include <string>

#include "common/result.h"

namespace zintrel::host {

class AppHandle;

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

}  // namespace zintrel::host
