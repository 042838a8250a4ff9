// The window operations a page may ask of its window ("plugin:window|<operation>"), once the
// command table has granted the call: which operation does what, and the JSON each answers.
// The window host supplies the controls of one native window.
#pragma once

#include <string>
#include <string_view>

#include "common/json_read.h"
#include "common/result.h"

namespace zintrel::host {

// What a window host can do to one of its windows.
class WindowControls {
 public:
  virtual ~WindowControls() = default;
  virtual bool is_maximized() const = 0;
  // Whether the user may resize and maximise the window (configuration).
  virtual bool can_maximize() const = 0;
  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  // Asks the window to close, exactly as the system's close button does: the window-event
  // handler may still keep it open.
  virtual void request_close() = 0;
  // Moves the window with the pointer while the primary button stays down.
  [[nodiscard]] virtual Status start_dragging() = 0;
  // Logical pixels.
  [[nodiscard]] virtual Status set_size(double width, double height) = 0;
};

// Runs one operation and gives its JSON answer ("null" for those without a value). Unknown
// operations and bad arguments fail with a text saying so; nothing is done then.
[[nodiscard]] Result<std::string> run_window_operation(WindowControls& window,
                                                       std::string_view operation,
                                                       const JsonValue& args);

}  // namespace zintrel::host
