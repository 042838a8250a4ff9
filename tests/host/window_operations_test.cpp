#include "host/window_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/command_access.h"

namespace zintrel::host {
namespace {

class FakeControls final : public WindowControls {
 public:
  bool is_maximized() const override { return maximized; }
  bool can_maximize() const override { return maximizable; }
  void minimize() override { calls.push_back("minimize"); }
  void maximize() override { calls.push_back("maximize"); }
  void unmaximize() override { calls.push_back("unmaximize"); }
  void request_close() override { calls.push_back("request_close"); }
  Status start_dragging() override {
    calls.push_back("start_dragging");
    return Ok();
  }
  Status set_size(double width, double height) override {
    calls.push_back("set_size " + std::to_string(width) + " " + std::to_string(height));
    return Ok();
  }

  bool maximized = false;
  bool maximizable = true;
  std::vector<std::string> calls;
};

JsonValue json(std::string_view text) { return *parse_json(text); }

TEST(WindowOperations, EachOperationDoesItsOneThing) {
  const struct {
    std::string_view operation;
    bool maximized;
    bool maximizable;
    std::string_view args;
    std::string answer;
    std::vector<std::string> calls;
  } cases[] = {
      {"is_maximized", true, true, "{}", "true", {}},
      {"is_maximized", false, true, "{}", "false", {}},
      {"minimize", false, true, "{}", "null", {"minimize"}},
      {"toggle_maximize", false, true, "{}", "null", {"maximize"}},
      {"toggle_maximize", true, true, "{}", "null", {"unmaximize"}},
      {"internal_toggle_maximize", false, true, "{}", "null", {"maximize"}},
      {"internal_toggle_maximize", true, true, "{}", "null", {"unmaximize"}},
      // A double press on the drag region of a window that may not be maximised does nothing.
      {"internal_toggle_maximize", false, false, "{}", "null", {}},
      {"close", false, true, "{}", "null", {"request_close"}},
      {"start_dragging", false, true, "{}", "null", {"start_dragging"}},
      {"set_size",
       false,
       true,
       R"({"width": 320, "height": 180.5})",
       "null",
       {"set_size 320.000000 180.500000"}},
  };
  for (const auto& c : cases) {
    FakeControls window;
    window.maximized = c.maximized;
    window.maximizable = c.maximizable;
    const auto answer = run_window_operation(window, c.operation, json(c.args));
    ASSERT_TRUE(answer.ok()) << c.operation << ": " << answer.error();
    EXPECT_EQ(*answer, c.answer) << c.operation;
    EXPECT_EQ(window.calls, c.calls) << c.operation;
  }
}

TEST(WindowOperations, UnknownOperationsAndBadSizesDoNothing) {
  const struct {
    std::string_view operation;
    std::string_view args;
  } cases[] = {
      {"maximize", "{}"},
      {"hide", "{}"},
      {"Minimize", "{}"},
      {"set_size", "{}"},
      {"set_size", R"({"width": -5, "height": 100})"},
      {"set_size", R"({"width": 0, "height": 100})"},
      {"set_size", R"({"width": "320", "height": 100})"},
      {"set_size", R"({"width": 320})"},
  };
  for (const auto& c : cases) {
    FakeControls window;
    const auto answer = run_window_operation(window, c.operation, json(c.args));
    EXPECT_FALSE(answer.ok()) << c.operation << " " << c.args;
    EXPECT_TRUE(window.calls.empty()) << c.operation << " " << c.args;
  }
}

// The main window's page gets exactly the window operations its title bar needs.
TEST(WindowOperations, MainWindowIsGrantedOnlyItsTitleBarOperations) {
  for (std::string_view operation : {"minimize", "toggle_maximize", "close", "is_maximized",
                                     "start_dragging", "internal_toggle_maximize"}) {
    const std::string key = "plugin:window|" + std::string(operation);
    EXPECT_TRUE(config::check_command_access("main", key).ok()) << key;
  }
  for (std::string_view operation :
       {"maximize", "set_size", "hide", "unmaximize", "set_position"}) {
    const std::string key = "plugin:window|" + std::string(operation);
    const auto access = config::check_command_access("main", key);
    ASSERT_FALSE(access.ok()) << key;
    EXPECT_EQ(access.error(), "Command " + key + " not allowed by ACL");
  }
}

}  // namespace
}  // namespace zintrel::host
