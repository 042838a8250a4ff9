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
//        each window operation as {"window": <label>, "operation": <name>, "args": <JSON>}:
//        those the pages ask (plugin:window|<name>, with the call's arguments) and those the
//        back end asks of the windows it makes ("create" with the window's label, url, title,
//        width, height, x, y, decorations, transparent, always_on_top, skip_taskbar, shadow,
//        resizable, focus; "show", "set_size" {width, height}, "set_ignore_cursor_events"
//        {ignore}, "close").
//
// Windows the back end makes (the overlay) are recorded, not drawn: a test opens their page
// in a tab of its own. Each has the scale factor 1 and reports no events.
//
// The host registers the same shared states as the window application and the scripted
// save dialog as its host::SaveDialogService. It reads the simulated PC and the data folder
// from the environment (ZINTREL_SIM_ROOT, APPDATA) like the program does.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/save_dialog.h"
#include "host/window.h"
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

  // Adds one entry to the log's window operations.
  void record_window_operation(std::string_view window, std::string_view operation, Json args);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> open_answer_;
  std::optional<std::string> save_answer_;
  std::optional<std::string> backend_save_answer_;
  std::vector<std::string> refused_removals_;
  std::vector<std::string> opened_urls_;
  std::vector<Json> window_operations_;
  std::vector<std::string> messages_;
  int restarts_ = 0;
};

// A window the back end made, whose every operation goes to the log; `on_close` lets its owner
// forget it.
class RecordedWindow final : public host::Window {
 public:
  RecordedWindow(host::AppHandle& app, ScriptedDesktop& log, std::string label,
                 std::function<void(const host::Window&)> on_close)
      : app_(app), log_(log), label_(std::move(label)), on_close_(std::move(on_close)) {}

  std::string label() const override { return label_; }
  host::AppHandle& app() override { return app_; }
  Result<bool> is_visible() const override { return true; }
  Status show() override { return record("show", Json::object()); }
  Status hide() override { return record("hide", Json::object()); }
  Status unminimize() override { return record("unminimize", Json::object()); }
  Status set_focus() override { return record("set_focus", Json::object()); }
  Status set_size(double width, double height) override {
    return record("set_size", Json{{"width", width}, {"height", height}});
  }
  Status close() override {
    if (on_close_) on_close_(*this);
    return record("close", Json::object());
  }
  Status set_ignore_cursor_events(bool ignore) override {
    return record("set_ignore_cursor_events", Json{{"ignore", ignore}});
  }
  Result<double> scale_factor() const override { return 1.0; }
  void set_event_handler(host::OwnWindowEventHandler) override {}

 private:
  Status record(std::string_view operation, Json args) {
    log_.record_window_operation(label_, operation, std::move(args));
    return Ok();
  }
  host::AppHandle& app_;
  ScriptedDesktop& log_;
  std::string label_;
  std::function<void(const host::Window&)> on_close_;
};

// The "create" entry's arguments for a window made from `config`.
Json recorded_window_config(const host::WindowConfig& config);

}  // namespace zintrel::browser_host
