// The browser test host: serves the embedded front end and carries its calls and events over
// loopback HTTP, so that browser tests drive the real pages against the real back end.
//
//   zintrel_browser_host [--port N] [--account-service ORIGIN] [--range-service ORIGIN]
//                        [--updater-endpoint URL]... [--updater-pubkey KEY] [--updater-ca PEM]
//
// It binds 127.0.0.1 only (port N, or one the system picks) and prints one line,
// "http://127.0.0.1:<port>/?token=<token>", the URL to open first. The token is drawn anew on
// every start. A request is served only when it carries the token: the first page load as the
// `token` query parameter, which sets the cookie `zintrel_token` so that the page's own
// requests (modules, styles, fonts, calls, events) carry it; anything else gets 403.
//
// Pages, assets: every other GET is answered from the embedded table exactly as the window host
// answers it, with the content security policy whose connect-src names this host's origin.
// The page is handed the built-in web services, or the ones the two service options name (a
// test's loopback stand-in, such as "http://127.0.0.1:9000"), and the policy names those.
//
// Calls: POST /__zintrel/invoke with {"window": <label>, "command": <key>, "args": {...}}.
// The page names its window; the page's origin is the Origin header (a missing or foreign one
// counts as a remote page, which may call nothing). Answer: {"ok": bool, "value": <JSON>}, the
// value being the command's answer or its error value.
//
// Events: GET /__zintrel/events?window=<label> opens a Server-Sent Events stream (allowed when
// the window may call plugin:event|listen); each message's data is
// {"event": <name>, "payload": <JSON>}.
//
// Updater: with --updater-endpoint, the real updater (plugin:updater|*), reading the release
// feed at the given endpoints, verifying against the given public key (UpdaterSettings' form)
// and trusting only the certificate authority of the PEM file when one is given; an installer
// it starts is recorded by the simulated PC. Without one there is no updater, and
// plugin:updater|check answers null (nothing newer), so that tests of other pages see no
// update notice.
//
// Test control, with the header "Authorization: Bearer <token>" (the cookie does not count):
//   POST /__zintrel/control/script  {"open_dialog": [paths] | null, "save_dialog": path | null,
//                                    "backend_save_dialog": path | null,
//                                    "refuse_removals": [paths]}
//        sets the answers of the next dialogs (members left out keep their answer; null, the
//        starting answer, is a cancelled dialog), and the files whose permanent deletion by the
//        application-cache clean fails as a file in use does (none at the start). Each answer
//        stays until changed.
//   POST /__zintrel/control/app-reopened
//        emits app-reopened (payload null) to every page, as reopening the hidden window does.
//   GET  /__zintrel/control/log     {"opened_urls": [...], "window_operations": [...],
//                                    "messages": [...], "restarts": <count>}
//
// The host registers the same shared states as the window application and the scripted
// save dialog as its host::SaveDialogService. It reads the simulated PC and the data folder
// from the environment (ZINTREL_SIM_ROOT, APPDATA) like the program does.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json_write.h"
#include "host/save_dialog.h"
#include "window_host/bridge/bridge.h"

namespace zintrel::browser_host {

// The dialog answers a test sets, and what the page asked the desktop to do.
class ScriptedDesktop final : public window_host::HostOperations, public host::SaveDialogService {
 public:
  // Applies a control "script" object; fails with a text for a malformed one.
  [[nodiscard]] Status apply_script(const JsonValue& script);
  // The control "log" object.
  Json log() const;

  Result<std::vector<std::string>> open_dialog(
      std::string_view window, const window_host::FileDialogOptions& options) override;
  Result<std::optional<std::string>> save_dialog(
      std::string_view window, const window_host::FileDialogOptions& options) override;
  Status message_dialog(std::string_view window,
                        const host::MessageDialogOptions& settings) override;
  Status open_url(std::string_view url) override;
  Result<std::string> window_operation(std::string_view target, std::string_view operation,
                                       const JsonValue& args) override;
  Status restart_process() override;
  // Reached only without an updater: then a check finds nothing newer.
  std::optional<Result<std::string>> other_operation(std::string_view window, std::string_view key,
                                                     const JsonValue& args) override;

  Result<host::SaveDialogAnswer> show_save_dialog(const host::SaveDialogRequest& request) override;

  // Whether the script refuses deleting the file at `path` (its text as given, UTF-8).
  bool refuses_removal(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> open_answer_;
  std::optional<std::string> save_answer_;
  std::optional<std::string> backend_save_answer_;
  std::vector<std::string> refused_removals_;
  std::vector<std::string> opened_urls_;
  std::vector<std::string> window_operations_;
  std::vector<std::string> messages_;
  int restarts_ = 0;
};

}  // namespace zintrel::browser_host
