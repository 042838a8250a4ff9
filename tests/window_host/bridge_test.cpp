// The IPC bridge: who may call what, and how host operations reach the host.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "common/json_read.h"
#include "support/fake_app.h"
#include "support/test_support.h"
#include "window_host/bridge/bridge.h"

namespace zintrel::window_host {
namespace {

using host::MessageDialogOptions;
using host::Reply;
using host::ReplyHandle;
using host::SaveDialogFilter;

class RecordingHost final : public HostOperations {
 public:
  Result<std::vector<std::string>> open_dialog(std::string_view,
                                               const FileDialogOptions& options) override {
    last_options = options;
    return open_answer;
  }
  Result<std::optional<std::string>> save_dialog(std::string_view,
                                                 const FileDialogOptions& options) override {
    last_options = options;
    return save_answer;
  }
  Status message_dialog(std::string_view, const MessageDialogOptions& settings) override {
    calls.push_back("message " + settings.message);
    return Ok();
  }
  Status open_url(std::string_view url) override {
    calls.push_back("open " + std::string(url));
    return Ok();
  }
  Result<std::string> window_operation(std::string_view target, std::string_view operation,
                                       const JsonValue&) override {
    calls.push_back(std::string(target) + " " + std::string(operation));
    return std::string("null");
  }
  Status restart_process() override { return Fail("cannot restart here"); }

  std::vector<std::string> open_answer;
  std::optional<std::string> save_answer;
  FileDialogOptions last_options;
  std::vector<std::string> calls;
};

class BridgeTest : public ::testing::Test {
 protected:
  // Runs one page call through handle_page_call and waits on the future until the reply callback
  // has fired, so the result is there whether the bridge answers at once or later. The origin
  // defaults to local and the arguments to an empty object.
  Reply call(std::string window, std::string command, std::string args_json = "{}",
             config::CallerOrigin origin = config::CallerOrigin::local) {
    auto args = parse_json(args_json);
    EXPECT_TRUE(args.ok());
    std::promise<Reply> answered;
    auto reply = answered.get_future();
    // The callback only fulfils the promise; the test thread picks the Reply up from the future
    // below.
    handle_page_call(app_, host_, PageCall{std::move(window), origin, std::move(command), *args},
                     [&](Reply r) { answered.set_value(std::move(r)); });
    return reply.get();
  }
  // The Reply a refusal should produce, built with the same error_json encoding, so tests compare
  // the exact message text.
  static Reply failure(std::string_view text) { return {false, ReplyHandle::error_json(text)}; }

  // Declared before app_ so the directory exists when FakeApp is built on its path, since members
  // are constructed in declaration order.
  zintrel::testing::TempDir data_;
  zintrel::testing::FakeApp app_{data_.path()};
  // One host per test, because gtest builds a fresh fixture for each test, so calls holds only
  // what that test let through.
  RecordingHost host_;
};

// Each row names a command the window or the origin lacks, including commands another window or a
// local origin may use. The url argument is valid, so a refusal can only come from the access
// check.
TEST_F(BridgeTest, RefusesWhatTheWindowOrTheOriginIsNotGranted) {
  const struct {
    std::string window;
    std::string command;
    config::CallerOrigin origin;
  } refused[] = {
      {"hud", "apply_tweak", config::CallerOrigin::local},
      {"hud", "set_hud_compact", config::CallerOrigin::local},
      {"hud", "plugin:window|close", config::CallerOrigin::local},
      {"hud", "plugin:opener|open_url", config::CallerOrigin::local},
      {"main", "plugin:window|set_size", config::CallerOrigin::local},
      {"main", "list_cleanup_targets", config::CallerOrigin::remote},
      {"settings", "plugin:event|listen", config::CallerOrigin::local},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.window + " " + c.command);
    EXPECT_EQ(call(c.window, c.command, R"({"url":"https://example.com"})", c.origin),
              failure("Command " + c.command + " not allowed by ACL"));
  }
  // No refused call may have reached the host.
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(BridgeTest, HandsGrantedApplicationCommandsToTheDispatcher) {
  const Reply targets = call("main", "list_cleanup_targets");
  EXPECT_TRUE(targets.success) << targets.json;
  // The reply carries the dispatcher's result, here a list that names the temp_cleanup target.
  EXPECT_NE(targets.json.find("temp_cleanup"), std::string::npos);
  // Refused before the dispatcher sees an unknown argument.
  EXPECT_EQ(call("hud", "list_cleanup_targets"),
            failure("Command list_cleanup_targets not allowed by ACL"));
}

// Only the https address reaches the host. A file URL is refused by the opener's rule, and a
// missing url argument fails before any host call.
TEST_F(BridgeTest, OpensOnlyUrlsTheOpenerAllows) {
  EXPECT_EQ(call("main", "plugin:opener|open_url", R"({"url":"https://example.com/a"})"),
            (Reply{true, "null"}));
  EXPECT_EQ(call("main", "plugin:opener|open_url", R"({"url":"file:///etc/passwd"})"),
            failure("Not allowed to open url file:///etc/passwd"));
  EXPECT_FALSE(call("main", "plugin:opener|open_url", "{}").success);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open https://example.com/a"});
}

TEST_F(BridgeTest, DialogsAnswerThePathOrNullWhenCancelled) {
  // With save_answer unset, the cancelled dialog answers null rather than an error.
  EXPECT_EQ(call("main", "plugin:dialog|save"), (Reply{true, "null"}));
  host_.save_answer = "/home/u/report.md";
  EXPECT_EQ(
      call("main", "plugin:dialog|save",
           R"({"options":{"title":"Save","filters":[{"name":"Markdown","extensions":["md"]}]}})"),
      (Reply{true, R"("/home/u/report.md")"}));
  // The dialog options come from the nested options object, title and filters alike.
  EXPECT_EQ(host_.last_options.title, "Save");
  EXPECT_EQ(host_.last_options.filters, (std::vector<SaveDialogFilter>{{"Markdown", {"md"}}}));

  // With open_answer empty, a cancelled open dialog also answers null.
  EXPECT_EQ(call("main", "plugin:dialog|open"), (Reply{true, "null"}));
  host_.open_answer = {"/a.json", "/b.json"};
  // Without multiple, only the first chosen path comes back, as a JSON string. With multiple true
  // the whole array comes back, and a multiple that is not a boolean is an error.
  EXPECT_EQ(call("main", "plugin:dialog|open"), (Reply{true, R"("/a.json")"}));
  EXPECT_EQ(call("main", "plugin:dialog|open", R"({"options":{"multiple":true}})"),
            (Reply{true, R"(["/a.json","/b.json"])"}));
  EXPECT_FALSE(call("main", "plugin:dialog|open", R"({"options":{"multiple":"yes"}})").success);
}

// hud's request names main as its label, yet the host records hud set_size, so the target is the
// calling window whatever label the arguments carry. main itself is refused set_size in the
// refusal table.
TEST_F(BridgeTest, WindowOperationsActOnTheCallersWindowAndHostFailuresReachThePage) {
  // A page cannot reach another window by naming it.
  EXPECT_TRUE(
      call("hud", "plugin:window|set_size", R"({"label":"main","width":399,"height":36})").success);
  EXPECT_TRUE(call("main", "plugin:window|minimize").success);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"hud set_size", "main minimize"}));
  // The host's own failure text reaches the page unchanged. A command nobody registered is
  // reported as not found rather than as refused by the ACL.
  EXPECT_EQ(call("main", "plugin:process|restart"), failure("cannot restart here"));
  EXPECT_EQ(call("main", "plugin:updater|check"),
            failure("Command plugin:updater|check not found"));
  // hud may listen for events, although settings may not.
  EXPECT_EQ(call("hud", "plugin:event|listen", R"({"event":"hud-compact"})"),
            (Reply{true, "null"}));
}

TEST(EventMessageTest, WrapsTheNameAndThePayload) {
  // The payload is spliced in as JSON, so true stays a boolean rather than becoming a string.
  EXPECT_EQ(event_message_json("hud-compact", "true"), R"({"event":"hud-compact","payload":true})");
}

}  // namespace
}  // namespace zintrel::window_host
