// The elevated instance's two game-session rows through the real executable: the token checked
// first, no audit entry but the restore point's, and only an error of the preset failing the run.
#include <gtest/gtest.h>

#include "common/utf.h"
#include "platform/process.h"
#include "power_test_support.h"
#include "rollback/snapshot_validation.h"
#include "special_tweaks/gaming_preset.h"

namespace zintrel {
namespace {

using testing::kToken;
constexpr const char* kSessionFlags[] = {"--elevated-session-apply", "--elevated-session-rollback"};

struct InstanceRun {
  int exit_code = -1;
  std::string standard_error;
};

// The instance inherits this test's data folder (APPDATA) and, on Linux, its simulated PC.
class SessionRowTest : public testing::TweakTest {
 protected:
  static InstanceRun run_instance(const std::string& flag, const std::string& payload) {
    auto outcome = platform::run_child(testing::sibling_program("zintrel"), {flag, payload});
    EXPECT_TRUE(outcome.ok()) << outcome.error().text();
    if (!outcome.ok()) return {};
    return {outcome->exit_code, outcome->standard_error};
  }

  // The log holds exactly one entry per run: each run's restore point, whatever its outcome.
  void expect_only_restore_points(std::size_t runs) {
    const std::vector<std::string> log = audit_log();
    ASSERT_EQ(log.size(), runs);
    for (const std::string& line : log) {
      EXPECT_TRUE(line.starts_with("restore-point system ")) << line;
    }
  }

  // An applied preset as the user's apply records it, without its changes: the store alone.
  void record_user_preset() {
    auto locked = open_rollback_store(store_path());
    ASSERT_TRUE(locked.ok()) << locked.error();
    const SnapshotEntry preset = SnapshotEntry::Composite{
        {RegistrySnapshot{"HKCU", "System\\GameConfigStore", "GameDVR_Enabled", std::nullopt},
         RegistrySnapshot{"HKLM", "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                          "Win32PrioritySeparation", std::nullopt},
         SnapshotEntry::PowerScheme{testing::kBalanced}}};
    ASSERT_TRUE(save_snapshot(*locked, "turbo_gaming", preset).ok());
  }
};

TEST_F(SessionRowTest, AMalformedTokenFailsTheRunBeforeAnythingIsTouched) {
  std::size_t runs = 0;
  for (const char* flag : kSessionFlags) {
    for (const char* token : {"not a token", "", "gs-0-1-2-3"}) {
      SCOPED_TRACE(std::string(flag) + " " + token);
      const InstanceRun run = run_instance(flag, token);
      ++runs;
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.standard_error, "invalid game-session owner token\n");
      expect_only_restore_points(runs);
      EXPECT_FALSE(std::filesystem::exists(store_path()));
    }
  }
}

TEST_F(SessionRowTest, ASessionApplyOverAnAppliedPresetSucceedsAndChangesNothing) {
  record_user_preset();
  const std::string store = store_bytes();
  std::size_t runs = 0;
  for (const char* flag : kSessionFlags) {
    SCOPED_TRACE(flag);
    const InstanceRun run = run_instance(flag, kToken);
    ++runs;
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(store_bytes(), store);
    expect_only_restore_points(runs);
  }
  EXPECT_EQ(turbo_gaming_owner(store_path()).value(), std::nullopt);
}

#ifndef _WIN32  // The preset's own changes need the simulated PC's powercfg.
TEST_F(SessionRowTest, ASessionAppliesThePresetAndItsEndRestoresIt) {
  ASSERT_EQ(run_instance("--elevated-session-apply", kToken).exit_code, 0);
  EXPECT_EQ(turbo_gaming_owner(store_path()).value(), kToken);
  EXPECT_EQ(testing::active_plan(), testing::kHighPerformance);

  // Another session's end: the run succeeds, the preset stays.
  const std::string store = store_bytes();
  ASSERT_EQ(run_instance("--elevated-session-rollback", "gs-4242-1700000000-1700000000123456789-2")
                .exit_code,
            0);
  EXPECT_EQ(store_bytes(), store);

  ASSERT_EQ(run_instance("--elevated-session-rollback", kToken).exit_code, 0);
  EXPECT_EQ(turbo_gaming_owner(store_path()).value(), std::nullopt);
  EXPECT_FALSE(snapshot("turbo_gaming").has_value());
  EXPECT_EQ(testing::active_plan(), testing::kBalanced);
  expect_only_restore_points(3);
}

TEST_F(SessionRowTest, AnErrorOfThePresetFailsTheRunWithItsText) {
  testing::delete_plan(testing::kHighPerformance);
  const InstanceRun run = run_instance("--elevated-session-apply", kToken);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.standard_error,
            "powercfg returned an error: The power scheme, subgroup or setting specified does not "
            "exist.\r\n\n");
  EXPECT_EQ(turbo_gaming_owner(store_path()).value(), kToken) << "the record stays";
  expect_only_restore_points(1);
}
#endif

}  // namespace
}  // namespace zintrel
