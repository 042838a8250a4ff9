// Calls of a page through the IPC bridge, for tests and test programs that have no desktop:
// every dialog is cancelled, every other desktop operation does nothing.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "common/json_read.h"
#include "window_host/bridge/bridge.h"

namespace zintrel::testing {

class NoDesktop final : public window_host::HostOperations {
 public:
  Result<std::vector<std::string>> open_dialog(std::string_view,
                                               const window_host::FileDialogOptions&) override {
    return std::vector<std::string>{};
  }
  Result<std::optional<std::string>> save_dialog(std::string_view,
                                                 const window_host::FileDialogOptions&) override {
    return std::optional<std::string>();
  }
  Status message_dialog(std::string_view, const host::MessageDialogOptions&) override {
    return Ok();
  }
  Status open_url(std::string_view) override { return Ok(); }
  Result<std::string> window_operation(std::string_view, std::string_view,
                                       const JsonValue&) override {
    return std::string("null");
  }
  Status restart_process() override { return Ok(); }
};

// The answer of `command` with `args_json` called by the main window's own page, waited for.
inline host::Reply call_from_main(host::AppHandle& app, std::string command,
                                  const std::string& args_json) {
  NoDesktop desktop;
  auto args = parse_json(args_json);
  if (!args.ok()) return {false, host::ReplyHandle::error_json(args.error().text())};
  std::promise<host::Reply> answered;
  auto reply = answered.get_future();
  window_host::handle_page_call(
      app, desktop,
      window_host::PageCall{"main", config::CallerOrigin::local, std::move(command), *args},
      [&](host::Reply r) { answered.set_value(std::move(r)); });
  return reply.get();
}

}  // namespace zintrel::testing
