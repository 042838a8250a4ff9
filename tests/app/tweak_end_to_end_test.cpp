// A tweak switched on and off end to end: the command bodies, the launch of the built
// executable as the elevated instance, its restore point, the store, the registry and the log.
#include <gtest/gtest.h>

#include "audit/audit_log.h"
#include "catalog/registry_tweak_table.h"
#include "common/utf.h"
#include "platform/files.h"
#include "platform/process.h"
#include "registry/registry_access.h"
#include "rollback/rollback_store.h"
#include "support/fake_app.h"
#include "support/test_support.h"
#include "tweaks/tweak_engine.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// A machine-hive row: a non-elevated process needs an elevated instance for it.
const RegistryTweak& admin_row() {
  // Returns the first catalogue row that needs administrator rights, so every test using it
  // depends on the catalogue holding at least one such row.
  for (const auto& row : registry_tweak_catalog()) {
    if (row.requires_admin) return row;
  }
  // ADD_FAILURE marks the test failed but does not leave the function, so a row must still be
  // returned to keep the reference valid.
  ADD_FAILURE() << "no row needs administrator rights";
  return registry_tweak_catalog().front();
}

// Members are built in declaration order. dir_ exists before the variables that point APPDATA and
// ZINTREL_SIM_ROOT into it, and before app_, whose data folder lies under that APPDATA folder.
// ZINTREL_SIM_ELEVATED is given no value.
class TweakEndToEndTest : public ::testing::Test {
 protected:
  fs::path data_dir() const { return dir_ / "com.oskel.zintrel-app"; }
  fs::path store() const { return data_dir() / kRollbackStoreFileName; }
  std::vector<AuditEntry> audit() const {  // oldest first
    // read_audit_log yields the newest entries first, at most 100 here; reversing lets the tests
    // index entries in the order they were written.
    auto entries = read_audit_log(data_dir(), 100);
    std::reverse(entries.begin(), entries.end());
    return entries;
  }
  std::optional<RegistryValue> value_of(const RegistryTweak& row) const {
    auto value = read_registry_value(row.hive, row.key_path, row.value_name);
    // A failed read is recorded as a test failure and then yields nullopt, so the comparisons that
    // follow still run.
    EXPECT_TRUE(value.ok()) << value.error();
    return value.ok() ? *value : std::nullopt;
  }
  // Not elevated, with the built program as the elevated instance.
  ElevationAccess elevation() const {
    return {[] { return false; },
            [](const ElevatedAction& action) {
              // The launched program runs as a separate process and finds this test's data folder
              // and simulated PC through the APPDATA and ZINTREL_SIM_ROOT values set below.
              return launch_elevated_action_of(testing::sibling_program("zintrel"), action);
            }};
  }

  TempDir dir_;
  ScopedEnv appdata_{"APPDATA", path_to_utf8(dir_.path())};
  ScopedEnv sim_root_{"ZINTREL_SIM_ROOT", path_to_utf8(dir_ / "pc")};
  ScopedEnv not_elevated_{"ZINTREL_SIM_ELEVATED", std::nullopt};
  testing::FakeApp app_{data_dir()};
};

TEST_F(TweakEndToEndTest, ATweakNeedingNoRightsIsAppliedAndRolledBackInProcess) {
  const RegistryTweak& row = *find_registry_tweak("dark_mode");
  // before is nullopt when the value was absent, and after the rollback the value must match it
  // exactly, absence included.
  const auto before = value_of(row);
  ASSERT_TRUE(apply_tweak(app_, "dark_mode", elevation()).ok());
  EXPECT_EQ(value_of(row), row.value);
  EXPECT_TRUE(is_tweak_applied(store(), "dark_mode"));

  ASSERT_TRUE(rollback_tweak(app_, "dark_mode", elevation()).ok());
  EXPECT_EQ(value_of(row), before);
  EXPECT_FALSE(is_tweak_applied(store(), "dark_mode"));

  const auto entries = audit();
  ASSERT_EQ(entries.size(), 2u) << "no restore point: nothing was elevated";
  EXPECT_EQ(entries[0].action, "tweak-applied");
  EXPECT_EQ(entries[1].action, "tweak-reverted");
  // The entry was written here, so its elevated flag reflects this process's real elevation, not
  // the fixture's check that always answers false.
  EXPECT_EQ(entries[0].elevated, platform::is_process_elevated()) << "written by this process";
}

TEST_F(TweakEndToEndTest, ATweakNeedingRightsRunsInAnElevatedInstance) {
  const RegistryTweak& row = admin_row();
  const auto before = value_of(row);
  ASSERT_TRUE(apply_tweak(app_, row.id, elevation()).ok());
  EXPECT_EQ(value_of(row), row.value);
  EXPECT_TRUE(is_tweak_applied(store(), row.id));

  ASSERT_TRUE(rollback_tweak(app_, row.id, elevation()).ok());
  EXPECT_EQ(value_of(row), before);
  EXPECT_FALSE(is_tweak_applied(store(), row.id));

  // Each instance audits its restore point, then the tweak's own entry.
  const auto entries = audit();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].action, "restore-point");
  EXPECT_EQ(entries[1].action, "tweak-applied");
  EXPECT_EQ(entries[1].target, row.id);
  EXPECT_TRUE(entries[1].success);
  EXPECT_EQ(entries[2].action, "restore-point");
  EXPECT_EQ(entries[3].action, "tweak-reverted");
#ifndef _WIN32
  EXPECT_TRUE(entries[1].elevated) << "the instance ran elevated";
#endif
}

TEST_F(TweakEndToEndTest, TheBatchRowAppliesEachListedIdOnce) {
  // Runs the batch action directly. The empty items around and between the commas in the list are
  // skipped, so one restore point and one applied entry follow.
  ASSERT_TRUE(launch_elevated_action_of(testing::sibling_program("zintrel"),
                                        {"--elevated-apply-many", ",,dark_mode,,"})
                  .ok());
  const auto entries = audit();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].action, "restore-point");
  EXPECT_EQ(entries[1].action, "tweak-applied");
  EXPECT_EQ(entries[1].target, "dark_mode");
  EXPECT_EQ(*applied_tweak_ids(store()), std::set<std::string>{"dark_mode"});
  ASSERT_TRUE(rollback_tweak(app_, "dark_mode", elevation()).ok());
}

#ifndef _WIN32  // only the simulated consent prompt can be declined from a test
TEST_F(TweakEndToEndTest, ADeclinedPromptChangesNothingAndWritesNoEntry) {
  const RegistryTweak& row = admin_row();
  const auto before = value_of(row);
  // The simulated elevation takes its behaviour from pc/state/elevation.json under the sim root;
  // this one starts processes unelevated and declines the consent prompt.
  ASSERT_TRUE(platform::create_directories(dir_ / "pc" / "state").ok());
  testing::write_text(dir_ / "pc" / "state" / "elevation.json",
                      R"({"processes_start_elevated": false, "consent": "decline"})");
  const Status applied = apply_tweak(app_, row.id, elevation());
  EXPECT_EQ(
      applied.error(),
      "elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)");
  EXPECT_EQ(value_of(row), before);
  // A refused prompt must leave no store file and no audit entry, not even a restore point.
  EXPECT_FALSE(*platform::entry_exists(store()));
  EXPECT_TRUE(audit().empty());
}
#endif

}  // namespace
}  // namespace zintrel
