// The IPC bridge: the one portable place that takes a page's call, decides whether its window
// may make it, and answers it. Each window host (and the browser test host) identifies the
// calling window and the page's origin, then hands the call here; host operations
// ("plugin:<area>|<operation>") are answered through the host's HostOperations, application
// commands go to command_dispatcher.
//
// Arguments of the host operations the pages use (all members optional unless said):
//   plugin:dialog|open     {"options": {"title", "defaultPath", "filters": [{"name",
//                           "extensions": ["md"]}], "multiple": bool, "directory": bool}}
//                           -> the chosen path, a list of paths when "multiple", or null
//   plugin:dialog|save     {"options": {"title", "defaultPath", "filters"}} -> path or null
//   plugin:dialog|message  {"message" (required), "title", "kind": "info"|"warning"|"error"}
//                           -> null
//   plugin:opener|open_url {"url" (required)} -> null, after the opener's URL check
//   plugin:process|restart -> does not answer when the restart succeeds
//   plugin:window|<op>     acts on the calling window itself; set_size takes {"width",
//                           "height"} in logical pixels
//   plugin:app|version     -> the program's version text
//   plugin:updater|*       see updater_calls.h
// Any other granted host operation goes to HostOperations::other_operation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/result.h"
#include "config/command_access.h"
#include "host/app_handle.h"
#include "host/command_call.h"
#include "host/desktop.h"
#include "host/reply_handle.h"
#include "host/save_dialog.h"

namespace zintrel::window_host {

// One call of a page, as the host knows it.
struct PageCall {
  std::string window;  // the calling window's label as the host knows it, never the page's word
  config::CallerOrigin origin = config::CallerOrigin::remote;
  std::string command;     // "apply_tweak", "plugin:window|set_size"
  host::CommandArgs args;  // a JSON object (or raw bytes for a command that takes them)
};

struct FileDialogOptions {
  std::string title;
  std::string default_path;
  std::vector<host::SaveDialogFilter> filters;
  bool multiple = false;
  bool directory = false;
  friend bool operator==(const FileDialogOptions&, const FileDialogOptions&) = default;
};

// What each host does for the host operations. Calls come on the thread the host handed the
// page's call over on; each may block that thread (a dialog waits for the user).
class HostOperations {
 public:
  virtual ~HostOperations() = default;

  // The chosen files or folders; empty when the user cancelled.
  [[nodiscard]] virtual Result<std::vector<std::string>> open_dialog(
      std::string_view window, const FileDialogOptions& options) = 0;
  // The chosen location; nothing when the user cancelled.
  [[nodiscard]] virtual Result<std::optional<std::string>> save_dialog(
      std::string_view window, const FileDialogOptions& options) = 0;
  [[nodiscard]] virtual Status message_dialog(std::string_view window,
                                              const host::MessageDialogOptions& settings) = 0;
  // Opens a URL that already passed the opener's URL check.
  [[nodiscard]] virtual Status open_url(std::string_view url) = 0;
  // One plugin:window operation on the calling window, labelled `target`; answers its JSON
  // value ("null" for an operation without one).
  [[nodiscard]] virtual Result<std::string> window_operation(std::string_view target,
                                                             std::string_view operation,
                                                             const JsonValue& args) = 0;
  // Starts the program anew and ends this process; returns only when that failed.
  [[nodiscard]] virtual Status restart_process() = 0;
  // A granted host operation the bridge does not know itself (the updater's, for instance):
  // its JSON answer or error, or nothing when this host has no such operation.
  virtual std::optional<Result<std::string>> other_operation(std::string_view window,
                                                             std::string_view key,
                                                             const JsonValue& args);
};

// Answers one call of a page exactly once through `deliver`: the refusal text when the window
// or the origin is not granted the key, the host operation's or the command's answer
// otherwise, "Command <key> not found" for a granted key nobody handles. A synchronous answer
// arrives on this thread, an asynchronous command's on a runtime worker.
void handle_page_call(host::AppHandle& app, HostOperations& host, PageCall call,
                      host::ReplyHandle::Deliver deliver);

// The event message a host's transport sends to a page: {"event": <name>, "payload": <JSON>}.
std::string event_message_json(std::string_view event, std::string_view payload_json);

}  // namespace zintrel::window_host
