// The running application as every handler sees it: its folders, shared states and context,
// events to the pages, and the desktop operations of the event-loop thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "host/app_context.h"
#include "host/desktop.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"
#include "host/window.h"

namespace zintrel::host {

// The running application, as handlers see it.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual const PathResolver& path() const = 0;
  virtual ManagedStates& states() = 0;
  virtual const AppContext& context() const = 0;

  // Sends an event to the listeners of every window's page. The payload is a JSON text; the
  // call never blocks on the pages and may be made from any thread.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
  // Sends an event to the listeners of one window's page only, as a call's progress channel
  // needs; like emit otherwise. A host with a single page may keep this default.
  virtual void emit_to(std::string_view /*window*/, std::string_view event,
                       std::string payload_json) {
    emit(event, std::move(payload_json));
  }

  // Desktop operations of the event-loop thread. A host without windows (the headless host,
  // test stand-ins) keeps these defaults: no window, an icon that shows nowhere, no dialog.
  // The window with this label, or nullptr; valid until the event-loop thread returns.
  virtual Window* get_window(std::string_view /*label*/) { return nullptr; }
  // Creates and opens a window as `config` describes, on the event-loop thread; callable from
  // any thread. Gives the new window, or the host's text when it cannot be made (among others:
  // a window with that label exists).
  [[nodiscard]] virtual Result<Window*> create_window(const WindowConfig& /*config*/) {
    return Fail("this host shows no windows");
  }
  // Puts the icon in the notification area. No running notification-area host is no failure.
  [[nodiscard]] virtual Status create_tray_icon(TrayIconOptions /*settings*/) { return Ok(); }
  // Hands a message dialog to the event-loop thread and returns without waiting for it.
  virtual void show_message_dialog(MessageDialogOptions /*settings*/) {}
  // Ends the application: the host removes its icon and windows, then the process exits with
  // `code` at once. Test stand-ins may return.
  virtual void exit(int /*code*/) {}
};

}  // namespace zintrel::host
