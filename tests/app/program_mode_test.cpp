#include "app/program_mode.h"

#include <gtest/gtest.h>

#include "audit/audit_log.h"
#include "common/utf.h"
#include "crash/crash_log.h"
#include "paths/data_dir.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/fake_app.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
using testing::TempDir;

constexpr char kWindow[] = "window";
constexpr char kElevated[] = "elevated";
constexpr char kDrift[] = "drift";

struct ModeCase {
  std::vector<std::string> arguments;
  const char* mode;
};

const ModeCase kModeCases[] = {
    {{}, kWindow},
    {{"--check-drift"}, kDrift},
    {{"--check-drift", "x"}, kWindow},
    {{"--check-drift "}, kWindow},
    {{"--CHECK-DRIFT"}, kWindow},
    {{"--elevated-apply"}, kWindow},
    {{"--elevated-apply", "dark_mode"}, kElevated},
    {{"--elevated-apply", ""}, kElevated},
    {{"--elevated-apply", "a", "b"}, kWindow},
    {{"--elevated-Apply", "dark_mode"}, kWindow},
    {{"--elevated-applyx", "dark_mode"}, kWindow},
    {{"--elevated-apply=dark_mode"}, kWindow},
    {{"--elevated-session-rollback", "tok"}, kElevated},
    {{"--elevated-task", "1|\\Vendor Tasks\\Update"}, kElevated},
    {{"dark_mode", "--elevated-apply"}, kWindow},
};

const char* mode_name(ProgramMode mode) {
  switch (mode) {
    case ProgramMode::window_application: return kWindow;
    case ProgramMode::elevated_instance: return kElevated;
    case ProgramMode::drift_check: return kDrift;
  }
  return "?";
}

std::string describe(const std::vector<std::string>& arguments) {
  std::string out = "[";
  for (const auto& a : arguments) out += "'" + a + "' ";
  return out + "]";
}

TEST(ProgramModeTest, ChoosesFromTheExactCommandLine) {
  for (const auto& c : kModeCases) {
    const ModeChoice choice = choose_program_mode(c.arguments);
    EXPECT_STREQ(mode_name(choice.mode), c.mode) << describe(c.arguments);
    if (choice.mode == ProgramMode::elevated_instance) {
      EXPECT_EQ(choice.flag, c.arguments[0]);
      EXPECT_EQ(choice.payload, c.arguments[1]);
    }
  }
}

// The same table through the real executable. Each mode leaves its own trace: the elevated
// instance starts by auditing its restore point, the drift check records the patch level, and the
// window application starts its host: without a display (removed here, so no window opens) the
// Linux host cannot run and start-up ends with the panic code, as the Windows host does without
// a WebView2 Runtime (which Wine lacks); the Windows build's headless host ends its loop at once
// with 0.
TEST(ProgramModeTest, RealExecutableRunsTheChosenMode) {
  for (const auto& c : kModeCases) {
    TempDir dir;
    auto outcome =
        platform::run_child(testing::sibling_program("zintrel"), c.arguments,
                            {.environment = {{"APPDATA", path_to_utf8(dir.path())},
                                             {"ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc")},
                                             {"DISPLAY", std::nullopt},
                                             {"WAYLAND_DISPLAY", std::nullopt}}});
    ASSERT_TRUE(outcome.ok()) << outcome.error().text();
    const std::string& error = outcome->standard_error;
    const auto audit = read_audit_log(dir / "com.oskel.zintrel-app", 10);
    if (c.mode == kWindow) {
#if defined(_WIN32) && !defined(ZINTREL_WIN32_WINDOW_HOST)
      EXPECT_EQ(outcome->exit_code, 0) << describe(c.arguments) << error;
      EXPECT_EQ(error, "") << describe(c.arguments);
      EXPECT_TRUE(read_crash_reports(dir / "com.oskel.zintrel-app").empty());
#else
      // Neither a WebView2 Runtime (Wine) nor a display (here) is there: the window host panics.
#ifdef _WIN32
      const std::string failure = "the WebView2 Runtime is not installed";
#else
      const std::string failure = "cannot open the display";
#endif
      EXPECT_EQ(outcome->exit_code, 101) << describe(c.arguments) << error;
      EXPECT_NE(error.find("running the application failed: " + failure), std::string::npos)
          << error;
      EXPECT_EQ(read_crash_reports(dir / "com.oskel.zintrel-app").size(), 1u)
          << "the panic is recorded";
#endif
      EXPECT_TRUE(audit.empty()) << describe(c.arguments);
      continue;
    } else if (c.mode == kElevated) {
      ASSERT_FALSE(audit.empty()) << describe(c.arguments);
      EXPECT_EQ(audit.back().action, "restore-point") << describe(c.arguments);
    } else {
      // Nothing is applied on a fresh PC, so nothing is reverted, audited or shown.
      EXPECT_EQ(outcome->exit_code, 0) << describe(c.arguments) << error;
      EXPECT_EQ(error, "") << describe(c.arguments);
      EXPECT_TRUE(audit.empty());
#ifndef _WIN32
      EXPECT_TRUE(*platform::entry_exists(dir / "com.oskel.zintrel-app" / "update-watch.json"))
          << "the level it saw is recorded";
#endif
    }
    EXPECT_TRUE(read_crash_reports(dir / "com.oskel.zintrel-app").empty());
  }
}

#ifndef _WIN32
// Start-up leaves an APPDATA that is not valid Unicode as it found it, so the program's data
// lands beside its working folder, not in the user's roaming folder.
TEST(ProgramModeTest, AppDataThatIsNotUnicodeFallsBackToTheWorkingFolder) {
  TempDir dir;
  ASSERT_TRUE(platform::create_directories(dir / "work").ok());
  auto outcome =
      platform::run_child(testing::sibling_program("zintrel"), {"--elevated-apply", "dark_mode"},
                          {.environment = {{"APPDATA", "/home/\xFF\xFE/Roaming"},
                                           {"ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc")}},
                           .working_folder = dir / "work"});
  ASSERT_TRUE(outcome.ok()) << outcome.error().text();
  const auto audit = read_audit_log(dir / "work" / "com.oskel.zintrel-app", 10);
  ASSERT_FALSE(audit.empty()) << outcome->standard_error;
  EXPECT_EQ(audit.back().action, "restore-point") << "the oldest entry is the first step";
  EXPECT_FALSE(*platform::entry_exists(dir / "pc" / "Users" / "User" / "AppData" / "Roaming" /
                                       "com.oskel.zintrel-app"));
}
#endif

TEST(DataDirTest, FromEnvJoinsTheBundleIdentifier) {
  {
    testing::ScopedEnv appdata("APPDATA", std::nullopt);
    EXPECT_EQ(app_data_dir_from_env(), std::filesystem::path(".") / "com.oskel.zintrel-app");
  }
  testing::ScopedEnv appdata("APPDATA", "/somewhere/Roaming");
  EXPECT_EQ(app_data_dir_from_env(),
            std::filesystem::path("/somewhere/Roaming") / "com.oskel.zintrel-app");
}

TEST(DataDirTest, HostResolverFailureIsNamed) {
  testing::FakeApp lost(std::nullopt);
  EXPECT_EQ(app_data_dir(lost).error(), "could not resolve the app data folder: unknown path");
}

// Both resolvers agree while APPDATA names the roaming folder, and part when it is changed.
TEST(DataDirTest, ResolversAgreeUntilAppDataChanges) {
  TempDir dir;
  testing::ScopedEnv sim_root("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  const auto resolver = host::make_path_resolver("com.oskel.zintrel-app");
  const auto roaming = platform::roaming_app_data_folder();
  ASSERT_TRUE(roaming.ok()) << roaming.error().text();
  {
    testing::ScopedEnv appdata("APPDATA", path_to_utf8(*roaming));
    EXPECT_EQ(app_data_dir_from_env(), *resolver->app_data_dir());
  }
  testing::ScopedEnv appdata("APPDATA", path_to_utf8(dir / "other"));
  EXPECT_NE(app_data_dir_from_env(), *resolver->app_data_dir());
}

}  // namespace
}  // namespace zintrel
