// The tweak commands end to end through the dispatcher, on a simulated PC (Linux) or the
// registry left as found (Windows).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_harness.h"

namespace zintrel {
namespace {

using testing::failure;
using testing::kHkcu;
using testing::reg_dword;
using testing::success;
using testing::Target;

using TweakCommandsTest = testing::CommandTest;

// A per-user DWORD: the test starts it at 1 and expects dark_mode to write 0.
const Target kDarkMode{kHkcu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       "AppsUseLightTheme"};
// The text the fake launcher returns when the elevation prompt is declined.
constexpr char kDeclined[] =
    "elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)";

// The `applied` mark of one tweak in a list_tweaks reply.
std::optional<bool> applied_mark(const host::Reply& reply, std::string_view id) {
  // A failed reply, or an id missing from the list, gives nullopt; `at` throws if an entry lacks
  // id or applied.
  if (!reply.success) return std::nullopt;
  for (const auto& tweak : nlohmann::json::parse(reply.json)) {
    if (tweak.at("id") == id) return tweak.at("applied").get<bool>();
  }
  return std::nullopt;
}

TEST_F(TweakCommandsTest, ApplyAndRollbackOneTweakAnswerNullAndShowInTheList) {
  // Starting at 1 means dark_mode is reported as not applied.
  put(kDarkMode, reg_dword(1));

  const host::Reply listed = call("list_tweaks");
  ASSERT_TRUE(listed.success) << listed.json;
  // The whole catalogue is listed: 61 tweaks.
  EXPECT_EQ(nlohmann::json::parse(listed.json).size(), 61u);
  EXPECT_EQ(applied_mark(listed, "dark_mode"), false);

  EXPECT_EQ(call("apply_tweak", R"({"id":"dark_mode"})"), success("null"));
  EXPECT_EQ(raw(kDarkMode), reg_dword(0));
  EXPECT_EQ(applied_mark(call("list_tweaks"), "dark_mode"), true);

  EXPECT_EQ(call("rollback_tweak", R"({"id":"dark_mode"})"), success("null"));
  EXPECT_EQ(raw(kDarkMode), reg_dword(1));
  EXPECT_EQ(applied_mark(call("list_tweaks"), "dark_mode"), false);

  // The first rollback consumed the snapshot, so a second rollback has nothing to restore.
  EXPECT_EQ(call("rollback_tweak", R"({"id":"dark_mode"})"),
            failure("no saved snapshot: the tweak does not appear to be applied"));
  // Failures are audited too, with their text after "failed: ".
  EXPECT_EQ(audit_log(), (std::vector<std::string>{
                             "tweak-applied dark_mode ok", "tweak-reverted dark_mode ok",
                             "tweak-reverted dark_mode failed: no saved snapshot: the tweak does "
                             "not appear to be applied"}));
  // dark_mode is applied and rolled back without any elevated launch.
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(TweakCommandsTest, BatchesAnswerTheirFailureTexts) {
  // Batch commands succeed overall and list each failure as "id: text"; the repeated unknown id is
  // reported once, and an empty batch gives an empty list.
  EXPECT_EQ(call("apply_tweaks", R"({"ids":["nope"]})"),
            success(R"(["nope: unknown tweak: nope"])"));
  EXPECT_EQ(call("rollback_tweaks", R"({"ids":["nope","nope"]})"),
            success(R"(["nope: unknown tweak: nope"])"));
  EXPECT_EQ(call("apply_tweaks", R"({"ids":[]})"), success("[]"));
  EXPECT_EQ(call("rollback_tweaks", R"({"ids":[]})"), success("[]"));
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(TweakCommandsTest, ADeclinedPromptEndsTheListWithTheLaunchersTextAlone) {
  launcher.answer = Fail(kDeclined);
  // The declined entry carries no id prefix, only the launcher's text.
  EXPECT_EQ(call("apply_tweaks", R"({"ids":["priority_separation"]})"),
            success(std::string(R"([")") + kDeclined + R"("])"));
  // The unknown id is reported before launching, and the two known ids go to a single launch with
  // comma-separated ids, as the expected calls below show.
  EXPECT_EQ(
      call("rollback_tweaks", R"({"ids":["priority_separation","nope","games_task_priority"]})"),
      success(std::string(R"(["nope: unknown tweak: nope",")") + kDeclined + R"("])"));
  // For a single tweak, the decline becomes the failed reply itself.
  EXPECT_EQ(call("apply_tweak", R"({"id":"priority_separation"})"), failure(kDeclined));
  EXPECT_EQ(
      launcher.calls(),
      (std::vector<std::string>{"--elevated-apply-many priority_separation",
                                "--elevated-rollback-many priority_separation,games_task_priority",
                                "--elevated-apply priority_separation"}));
}

// Without a data folder even the batch command fails outright instead of answering a list.
TEST(TweakCommandsNoFolderTest, AnUnresolvedDataFolderIsTheWholeAnswer) {
  testing::FakeApp app(std::nullopt);
  app.states().manage(std::make_shared<AsyncRuntime>(1, 1));
  const std::string error = "could not resolve the app data folder: unknown path";
  EXPECT_EQ(testing::call_command(app, "list_tweaks", "{}"), failure(error));
  EXPECT_EQ(testing::call_command(app, "apply_tweaks", R"({"ids":["dark_mode"]})"), failure(error));
  EXPECT_EQ(testing::call_command(app, "rollback_tweak", R"({"id":"dark_mode"})"), failure(error));
}

}  // namespace
}  // namespace zintrel
