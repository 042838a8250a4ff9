// Calls commands the way the hosts do (invoke_command) and waits for the one answer, and a
// fixture with a data folder, a simulated PC on Linux, a runtime and a stand-in launcher.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/async_runtime.h"
#include "commands/invoke_command.h"
#include "common/json_read.h"
#include "host/app_handle.h"
#include "host/command_call.h"
#include "host/reply_handle.h"
#include "tweaks/tweak_test_support.h"

namespace zintrel::host {
inline void PrintTo(const Reply& reply, std::ostream* out) {
  *out << (reply.success ? "success " : "failure ") << reply.json;
}
}  // namespace zintrel::host

namespace zintrel::testing {

inline host::Reply success(std::string json) { return {true, std::move(json)}; }
// A failure answer holding the error text.
inline host::Reply failure(std::string_view error_text) {
  return {false, host::ReplyHandle::error_json(error_text)};
}

// Hands the call to the command layer and waits for its answer.
inline host::Reply call_command(host::AppHandle& app, std::string name, host::CommandArgs args,
                                std::string window = "main") {
  auto answer = std::make_shared<std::promise<host::Reply>>();
  std::future<host::Reply> done = answer->get_future();
  invoke_command(app, std::move(name), std::move(args), std::move(window),
                 [answer](host::Reply reply) { answer->set_value(std::move(reply)); });
  // A call that never answers is the fault under test; do not hang the suite on it.
  if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
    ADD_FAILURE() << "the call was never answered";
    return {false, "<no answer>"};
  }
  return done.get();
}

// The same with the arguments given as JSON text.
inline host::Reply call_command(host::AppHandle& app, std::string name, std::string_view args_json,
                                std::string window = "main") {
  JsonResult<JsonValue> args = parse_json(args_json);
  if (!args.ok()) {
    ADD_FAILURE() << "bad arguments in the test: " << args.error().text();
    return {false, "<bad arguments>"};
  }
  return call_command(app, std::move(name), host::CommandArgs(std::move(*args)), std::move(window));
}

inline host::Reply call_command(host::AppHandle& app, std::string name, const char* args_json,
                                std::string window = "main") {
  return call_command(app, std::move(name), std::string_view(args_json), std::move(window));
}

inline host::CommandArgs byte_body() { return std::vector<std::uint8_t>{0x7b, 0x7d}; }

// A data folder of its own (TweakTest) with the runtime and the launcher registered as the
// host's states, as start-up registers the runtime.
class CommandTest : public TweakTest {
 protected:
  void SetUp() override {
    app().states().manage(std::make_shared<AsyncRuntime>(2, 2));
    app().states().manage(std::make_shared<ElevationAccess>(launcher.elevation(false)));
  }
  void TearDown() override {
    // Joins the runtime before the launcher and the folders go.
    app().states().manage(std::shared_ptr<AsyncRuntime>());
    TweakTest::TearDown();
  }

  host::Reply call(std::string name, std::string_view args_json = "{}") {
    return call_command(app(), std::move(name), args_json);
  }

  FakeLauncher launcher;
};

}  // namespace zintrel::testing
