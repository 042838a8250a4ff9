#include "window_host/bridge/desktop_app.h"

#include <algorithm>
#include <utility>

#include "host/save_dialog.h"
#include "platform/process.h"
#include "updater/curl_transport.h"
#include "updater/updater.h"
#include "window_host/bridge/save_dialog_service.h"

namespace zintrel::window_host {
bool ends_the_application(std::string_view gone, std::size_t left) {
  return gone == kMainWindowLabel || left == 0;
}

DesktopApp::DesktopApp(host::AppContext context, host::ManagedStates states,
                       host::WindowEventHandler window_handler, std::string origin)
    : context_(std::move(context)),
      states_(std::move(states)),
      window_handler_(std::move(window_handler)),
      resolver_(host::make_path_resolver(context_.identifier)),
      assets_(context_.assets),
      site_{std::move(origin), context_.security.content_security_policy, context_.web_services} {}

void DesktopApp::emit(std::string_view event, std::string payload_json) {
  post_to_loop([this, message = event_message_json(event, payload_json)] {
    send_event(std::nullopt, message);
  });
}

void DesktopApp::emit_to(std::string_view window, std::string_view event,
                         std::string payload_json) {
  post_to_loop([this, label = std::string(window),
                message = event_message_json(event, payload_json)] { send_event(label, message); });
}

host::Window* DesktopApp::get_window(std::string_view label) {
  host::Window* found = nullptr;
  run_on_loop([&] { found = open_window_ref(label).window; });
  return found;
}

Result<std::string> DesktopApp::window_operation(std::string_view target,
                                                 std::string_view operation,
                                                 const JsonValue& args) {
  Result<std::string> answer = Fail(kLoopEnded);
  run_on_loop([&] {
    const OpenWindowRef window = open_window_ref(target);
    answer = window.controls ? host::run_window_operation(*window.controls, operation, args)
                             : Result<std::string>(Fail("window not found"));
  });
  return answer;
}

Status start_anew(const std::filesystem::path& program, const std::function<void(int)>& exit) {
  auto started = platform::ChildProcess::spawn(program, {});
  if (!started.ok()) return Fail(started.error().text());
  exit(0);
  return Ok();
}

Status DesktopApp::restart_process() {
  auto program = platform::current_executable_path();
  if (!program.ok()) return Fail(program.error().text());
  return start_anew(*program, [this](int code) { exit(code); });
}

std::optional<Result<std::string>> DesktopApp::other_operation(std::string_view window,
                                                               std::string_view key,
                                                               const JsonValue& args) {
  if (key == "plugin:event|listen" || key == "plugin:event|unlisten") {
    return Result<std::string>(std::string("null"));
  }
  return HostOperations::other_operation(window, key, args);
}

void DesktopApp::handle_window_event(host::Window& window, host::WindowEvent& event) {
  if (window_handler_) window_handler_(window, event);
}

void DesktopApp::register_save_dialog(std::function<bool()> on_loop_thread) {
  states_.manage<host::SaveDialogService>(std::make_shared<HostSaveDialogService>(
      [this](std::string_view window, const FileDialogOptions& options) {
        return save_dialog(window, options);
      },
      std::move(on_loop_thread)));
}

void register_updater(const std::vector<host::Plugin>& plugins, const host::AppContext& context,
                      host::ManagedStates& states) {
  if (std::find(plugins.begin(), plugins.end(), host::Plugin::updater) == plugins.end()) return;
  states.manage(std::make_shared<updater::Updater>(
      updater::UpdaterOptions{context.updater, context.version},
      updater::make_curl_transport({"zintrel/" + context.version, std::nullopt})));
}

}  // namespace zintrel::window_host
