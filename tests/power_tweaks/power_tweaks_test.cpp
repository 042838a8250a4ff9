// Every power tweak applied and rolled back through the engine on the simulated PC: what each
// records, what it changes, and that its rollback puts back exactly the recorded state, the active
// plan included.
#include <gtest/gtest.h>

#include "power_test_support.h"
#include "special_tweaks/power_setting_tweaks.h"
#include "support/forwarding_registry.h"
#include "tweaks/tweak_engine.h"

namespace zintrel {
namespace {
using testing::ac_index;
using testing::active_plan;
using testing::kBalanced;
using testing::kBoostMode;
using testing::kCoreParking;
using testing::kHighPerformance;
using testing::kMinimumState;
using testing::kPowerSaver;
using testing::kProcessor;
using testing::last_tool_call_arguments;
using testing::override_of;
using testing::power_row;
using testing::power_values;
using testing::PowerValues;
using testing::put_override;
using testing::reg_dword;
using testing::reg_sz;
using testing::switch_plan;
using testing::Target;
using testing::value_path;
using PowerSettingIndex = SnapshotEntry::PowerSettingIndex;

using PowerTweakTest = testing::PowerTest;

using testing::kGameDvr;
using testing::kPrioritySeparation;

// Builds a setting-index record under the processor subgroup; a side given as nullopt means the
// plan had no override of its own there, so a restore deletes that side instead of writing it.
SnapshotEntry processor_index(const std::string& plan, const char* setting,
                              std::optional<std::uint32_t> ac, std::optional<std::uint32_t> dc) {
  return PowerSettingIndex{plan, kProcessor, setting, ac, dc};
}

// Applies and rolls back each id in turn on the same simulated PC, so each round starts from
// whatever the previous rollback left.
TEST_F(PowerTweakTest, EveryTweakRoundTripsToExactlyTheRecordedState) {
  std::vector<std::string> ids;
  for (const PowerTweak& row : power_tweak_table()) ids.emplace_back(row.id);
  // These four ids are handled by the engine outside the power table, so find_power_tweak yields
  // no row for them and no AC expectation is adjusted below.
  ids.insert(ids.end(),
             {"power_plan_performance", "turbo_boost", "disable_core_parking", "turbo_gaming"});
  // A plan with overrides of its own as well as inherited values.
  put_override(kBalanced, kProcessor, kBoostMode, "DCSettingIndex", reg_dword(0));
  // Balanced now holds an own DC boost value and an own AC minimum state, while every other
  // setting is inherited from the defaults.
  put_override(kBalanced, kProcessor, kMinimumState, "ACSettingIndex", reg_dword(50));

  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    // Read anew each round, because an earlier rollback may have turned an inherited AC value into
    // an own override of the plan.
    const PowerValues before = power_values();
    const auto game_dvr = raw(kGameDvr);
    const auto separation = raw(kPrioritySeparation);
    const std::string plan = active_plan();
    const PowerTweak* row = find_power_tweak(id);
    // Reads the effective AC index before the apply; the 0 for rows without a table entry is never
    // used.
    const std::uint32_t ac_before = row != nullptr ? ac_index(plan, *row) : 0;

    const auto applied = apply_tweak_by_id(id, store_path());
    ASSERT_TRUE(applied.ok()) << applied.error();
    EXPECT_TRUE(has_snapshot(id));
    // Every tweak must leave a mark under the plans' key; for the plan tweak that is the
    // ActivePowerScheme value.
    EXPECT_NE(power_values(), before) << "the apply changed something";

    const auto rolled_back = rollback_tweak_by_id(id, store_path());
    ASSERT_TRUE(rolled_back.ok()) << rolled_back.error();
    EXPECT_FALSE(has_snapshot(id));
    PowerValues expected = before;
    // A table tweak's rollback writes the recorded AC value back as an own override even when it
    // was inherited, so an inherited 25 reappears as ACSettingIndex 25 while the battery side
    // keeps its earlier state.
    if (row != nullptr) {
      // The inherited AC value comes back as the plan's own.
      expected[value_path(plan, row->subgroup_guid, row->setting_guid, "ACSettingIndex")] =
          reg_dword(ac_before);
    }
    EXPECT_EQ(power_values(), expected);
    EXPECT_EQ(active_plan(), plan);
    EXPECT_EQ(raw(kGameDvr), game_dvr);
    EXPECT_EQ(raw(kPrioritySeparation), separation);
    const std::vector<std::string> log = audit_log();
    // The apply and the rollback must be the last two audit lines, in that order, each with the
    // tweak's id and ok.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "tweak-applied " + id + " ok");
    EXPECT_EQ(log.back(), "tweak-reverted " + id + " ok");
  }
}

TEST_F(PowerTweakTest, APowerTableTweakChangesOnlyTheAcValueOfTheActivePlan) {
  const PowerTweak& row = power_row("cpu_energy_performance");
  const PowerValues before = power_values();

  ASSERT_TRUE(apply_tweak_by_id(row.id, store_path()).ok());
  // 25 is the inherited value read through the power policy before the write, not the tweak's own
  // value.
  EXPECT_EQ(snapshot(row.id),
            SnapshotEntry(SnapshotEntry::PowerAcSetting{kBalanced, std::string(row.subgroup_guid),
                                                        std::string(row.setting_guid), 25}));
  PowerValues expected = before;
  expected[value_path(kBalanced, row.subgroup_guid, row.setting_guid, "ACSettingIndex")] =
      reg_dword(row.value);
  EXPECT_EQ(power_values(), expected) << "battery values and other plans untouched";

  ASSERT_TRUE(rollback_tweak_by_id(row.id, store_path()).ok());
  // After the rollback the plan keeps an own AC value of 25 and still has no DC value, so the
  // effective index is unchanged.
  EXPECT_EQ(override_of(kBalanced, row.subgroup_guid, row.setting_guid),
            (PowerOverride{25, std::nullopt}));
  EXPECT_EQ(ac_index(kBalanced, row), 25u);
}

// pcie_link_power and turbo_boost both record Balanced, then the user moves to Power saver before
// either is rolled back.
TEST_F(PowerTweakTest, ARollbackAfterAPlanSwitchRestoresTheRecordedPlanWithoutActivatingIt) {
  const PowerTweak& row = power_row("pcie_link_power");
  ASSERT_TRUE(apply_tweak_by_id(row.id, store_path()).ok());
  ASSERT_TRUE(apply_tweak_by_id("turbo_boost", store_path()).ok());
  switch_plan(kPowerSaver);
  const PowerValues switched = power_values();

  // The recording policy counts the calls, showing the rollback writes Balanced's value without
  // making it the active plan again.
  testing::RecordingPowerPolicy policy;
  ASSERT_TRUE(rollback_power_tweak(policy, store_path(), row.id).ok());
  EXPECT_EQ(std::count(policy.calls.begin(), policy.calls.end(), "PowerSetActiveScheme"), 0);
  ASSERT_TRUE(rollback_tweak_by_id("turbo_boost", store_path()).ok());

  EXPECT_EQ(active_plan(), kPowerSaver);
  PowerValues expected = switched;
  // The recorded original AC value for this setting on Balanced is 1.
  expected[value_path(kBalanced, row.subgroup_guid, row.setting_guid, "ACSettingIndex")] =
      reg_dword(1);
  // turbo_boost recorded no overrides on Balanced, so its rollback deletes both sides of both
  // processor settings that its apply created.
  for (const char* setting : {kBoostMode, kMinimumState}) {
    for (const char* side : {"ACSettingIndex", "DCSettingIndex"}) {
      expected.erase(value_path(kBalanced, kProcessor, setting, side));
    }
  }
  EXPECT_EQ(power_values(), expected) << "Balanced as recorded, Power saver untouched";
}

TEST_F(PowerTweakTest, APowerTableTweakAppliedAgainKeepsItsFirstRecordOnlyInTheSamePlan) {
  const PowerTweak& row = power_row("usb_suspend_diagnostics");
  ASSERT_TRUE(apply_tweak_by_id(row.id, store_path()).ok());
  ASSERT_TRUE(apply_tweak_by_id(row.id, store_path()).ok());
  // The second apply in the same plan keeps the value read before the first apply (1), not the
  // value that apply wrote.
  EXPECT_EQ(snapshot(row.id)->as<SnapshotEntry::PowerAcSetting>()->original_value, 1u);

  switch_plan(kHighPerformance);
  const auto again = apply_tweak_by_id(row.id, store_path());
  // In another plan the existing record points at Balanced, so the apply is refused and that
  // record is left as it was.
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(),
            "this tweak already has a snapshot for another target; restore it before applying "
            "again");
  EXPECT_EQ(snapshot(row.id)->as<SnapshotEntry::PowerAcSetting>()->scheme_guid, kBalanced);
}

TEST_F(PowerTweakTest, ThePlanTweakRecordsThePlanItLeavesAndGoesBackToIt) {
  ASSERT_TRUE(apply_tweak_by_id("power_plan_performance", store_path()).ok());
  EXPECT_EQ(snapshot("power_plan_performance"),
            SnapshotEntry(SnapshotEntry::PowerScheme{kBalanced}));
  EXPECT_EQ(active_plan(), kHighPerformance);
  // Applied again while already on High performance: the snapshot from the first apply is kept, so
  // the rollback still returns to Balanced.
  ASSERT_TRUE(apply_tweak_by_id("power_plan_performance", store_path()).ok());
  EXPECT_EQ(snapshot("power_plan_performance"),
            SnapshotEntry(SnapshotEntry::PowerScheme{kBalanced}))
      << "applied again: the first plan stays recorded";
  ASSERT_TRUE(rollback_tweak_by_id("power_plan_performance", store_path()).ok());
  EXPECT_EQ(active_plan(), kBalanced);

  // Already on High performance: recorded as such, and activated again by the rollback.
  switch_plan(kHighPerformance);
  ASSERT_TRUE(apply_tweak_by_id("power_plan_performance", store_path()).ok());
  EXPECT_EQ(snapshot("power_plan_performance"),
            SnapshotEntry(SnapshotEntry::PowerScheme{kHighPerformance}));
  ASSERT_TRUE(rollback_tweak_by_id("power_plan_performance", store_path()).ok());
  EXPECT_EQ(active_plan(), kHighPerformance);
}

TEST_F(PowerTweakTest, APlanPrintedInUpperCaseIsRecordedSoAndStillMatches) {
  const std::string upper = "381B4222-F694-41F0-9685-FF5BB260DF2E";
  auto key = registry().open_key(testing::kHklm, platform::sim::kPowerSchemesKey,
                                 platform::RegistryAccess::all);
  ASSERT_TRUE(key.ok());
  // Writes the active plan's GUID straight into the registry in upper case, bypassing powercfg.
  ASSERT_TRUE(
      (*key)->set_value("ActivePowerScheme", reg_sz(u"381B4222-F694-41F0-9685-FF5BB260DF2E")).ok());
  ASSERT_EQ(active_plan(), upper);

  ASSERT_TRUE(apply_tweak_by_id("power_plan_performance", store_path()).ok());
  // The GUID is stored exactly as it was read; after the rollback activates it, the plan reads
  // back in lower case and equals kBalanced.
  EXPECT_EQ(snapshot("power_plan_performance"), SnapshotEntry(SnapshotEntry::PowerScheme{upper}));
  ASSERT_TRUE(rollback_tweak_by_id("power_plan_performance", store_path()).ok());
  EXPECT_EQ(active_plan(), kBalanced);
}

TEST_F(PowerTweakTest, TurboBoostRecordsBothSettingsAndPutsTheirOverridesBack) {
  put_override(kBalanced, kProcessor, kBoostMode, "ACSettingIndex", reg_dword(1));
  put_override(kBalanced, kProcessor, kMinimumState, "DCSettingIndex", reg_dword(20));
  const PowerValues before = power_values();

  ASSERT_TRUE(apply_tweak_by_id("turbo_boost", store_path()).ok());
  // Only the overrides that existed are recorded: the boost AC value 1 and the minimum-state DC
  // value 20; the other sides are nullopt.
  EXPECT_EQ(snapshot("turbo_boost"),
            SnapshotEntry(SnapshotEntry::Composite{
                {processor_index(kBalanced, kBoostMode, 1, std::nullopt),
                 processor_index(kBalanced, kMinimumState, std::nullopt, 20)}}));
  // Boost mode gets 2 on both sides, while the minimum state gets 100 on AC only and its DC 20
  // stays.
  EXPECT_EQ(override_of(kBalanced, kProcessor, kBoostMode), (PowerOverride{2, 2}));
  EXPECT_EQ(override_of(kBalanced, kProcessor, kMinimumState), (PowerOverride{100, 20}));

  ASSERT_TRUE(rollback_tweak_by_id("turbo_boost", store_path()).ok());
  // The rollback writes the recorded sides back and deletes the sides recorded as nullopt, which
  // gives exactly the earlier values.
  EXPECT_EQ(power_values(), before);
}

TEST_F(PowerTweakTest, CoreParkingSetsOnlyTheMainsValueAndRemovesItAgain) {
  const PowerValues before = power_values();
  ASSERT_TRUE(apply_tweak_by_id("disable_core_parking", store_path()).ok());
  // Balanced had no core-parking override, so both sides are recorded as absent.
  EXPECT_EQ(snapshot("disable_core_parking"),
            processor_index(kBalanced, kCoreParking, std::nullopt, std::nullopt));
  EXPECT_EQ(override_of(kBalanced, kProcessor, kCoreParking), (PowerOverride{100, std::nullopt}));
  ASSERT_TRUE(rollback_tweak_by_id("disable_core_parking", store_path()).ok());
  EXPECT_EQ(override_of(kBalanced, kProcessor, kCoreParking), PowerOverride{});
  EXPECT_EQ(power_values(), before);
}

TEST_F(PowerTweakTest, ACompositeEntryThatFailsDoesNotStopTheOthers) {
  constexpr char kGone[] = "00000000-0000-0000-0000-00000000abcd";
  put_override(kBalanced, kProcessor, kMinimumState, "ACSettingIndex", reg_dword(100));
  // The first entry names a plan that does not exist, and the second names a Balanced setting
  // recorded with no overrides.
  write_store("turbo_boost",
              SnapshotEntry::Composite{
                  {processor_index(kGone, kBoostMode, 1, 1),
                   processor_index(kBalanced, kMinimumState, std::nullopt, std::nullopt)}});

  const auto rolled_back = rollback_tweak_by_id("turbo_boost", store_path());
  ASSERT_FALSE(rolled_back.ok());
  EXPECT_EQ(rolled_back.error(),
            "powercfg returned an error: The power scheme, subgroup or setting specified does not "
            "exist.\r\n");
  // The AC 100 set above is deleted even though the first entry failed before it.
  EXPECT_EQ(override_of(kBalanced, kProcessor, kMinimumState), PowerOverride{})
      << "the second entry was restored";
  // A failed rollback keeps the snapshot, so it can be tried again.
  EXPECT_TRUE(has_snapshot("turbo_boost"));
  EXPECT_EQ(last_tool_call_arguments(), (std::vector<std::string>{"/setactive", "scheme_current"}))
      << "the active plan is refreshed in every case";
}

// A registry in front of the system's whose override keys cannot be opened, or whose values
// cannot be deleted.
class OverrideFaultRegistry final : public platform::Registry {
 public:
  // open_fails refuses every open that is not read-only; delete_fails wraps each opened key so
  // that its value deletions fail.
  enum class Fault { open_fails, delete_fails };
  explicit OverrideFaultRegistry(Fault fault) : fault_(fault) {}

  SysResult<std::unique_ptr<platform::RegistryKey>> open_key(
      platform::RegistryHive hive, std::string_view path,
      platform::RegistryAccess access) override {
    // Read-only opens still pass through, so override_of and power_values work while the fault is
    // active.
    if (fault_ == Fault::open_fails && access != platform::RegistryAccess::read) {
      return Fail(make_system_error(5, "Access is denied."));
    }
    auto key = inner().open_key(hive, path, access);
    // Failed opens and the open_fails mode return the inner key unwrapped; only delete_fails swaps
    // in the failing key.
    if (!key.ok() || fault_ != Fault::delete_fails) return key;
    return std::unique_ptr<platform::RegistryKey>(std::make_unique<Key>(std::move(*key)));
  }
  SysResult<std::unique_ptr<platform::RegistryKey>> create_key(platform::RegistryHive hive,
                                                               std::string_view path) override {
    return inner().create_key(hive, path);
  }
  SysStatus delete_tree(platform::RegistryHive hive, std::string_view path) override {
    return inner().delete_tree(hive, path);
  }

 private:
  class Key final : public testing::ForwardingRegistryKey {
   public:
    using ForwardingRegistryKey::ForwardingRegistryKey;
    // Always fails with access denied (error 5), whatever value is named.
    SysStatus delete_value(std::string_view) override {
      return Fail(make_system_error(5, "Access is denied."));
    }
  };
  static platform::Registry& inner() { return platform::system_registry(); }
  Fault fault_;
};

TEST_F(PowerTweakTest, RestoringASettingIndexDeletesOverridesNoneWasRecordedFor) {
  const PowerSettingIndex none{kBalanced, kProcessor, kCoreParking, std::nullopt, std::nullopt};
  // No key at all: both deletions count as done.
  ASSERT_TRUE(restore_power_setting_index(none).ok());
  EXPECT_FALSE(key_exists(testing::kHklm, power_override_key(kBalanced, kProcessor, kCoreParking)));

  put_override(kBalanced, kProcessor, kCoreParking, "ACSettingIndex", reg_dword(100));
  put_override(kBalanced, kProcessor, kCoreParking, "DCSettingIndex", reg_dword(100));
  // Both sides recorded as absent, so both existing overrides are removed.
  ASSERT_TRUE(restore_power_setting_index(none).ok());
  EXPECT_EQ(override_of(kBalanced, kProcessor, kCoreParking), PowerOverride{});

  put_override(kBalanced, kProcessor, kCoreParking, "ACSettingIndex", reg_dword(100));
  OverrideFaultRegistry cannot_open(OverrideFaultRegistry::Fault::open_fails);
  // The override exists, so the restore needs a writable key, and opening it fails.
  EXPECT_EQ(restore_power_setting_index(cannot_open, none).error(),
            "could not open power override: Access is denied. (os error 5)");
  OverrideFaultRegistry cannot_delete(OverrideFaultRegistry::Fault::delete_fails);
  EXPECT_EQ(restore_power_setting_index(cannot_delete, none).error(),
            "could not remove power override: Access is denied. (os error 5)");
  // After both failed restores the AC override written above is still there.
  EXPECT_EQ(override_of(kBalanced, kProcessor, kCoreParking), (PowerOverride{100, std::nullopt}));
}

TEST_F(PowerTweakTest, AFailureOnTheAcSideLeavesTheDcSideUntouched) {
  constexpr char kUnknownSetting[] = "11111111-2222-3333-4444-555555555555";
  put_override(kBalanced, kProcessor, kUnknownSetting, "DCSettingIndex", reg_dword(2));
  // Only the AC side has a recorded value (3), and it is written for a setting that powercfg does
  // not know.
  const PowerSettingIndex recorded{kBalanced, kProcessor, kUnknownSetting, 3, std::nullopt};
  EXPECT_EQ(restore_power_setting_index(recorded).error(),
            "powercfg returned an error: The power scheme, subgroup or setting specified does not "
            "exist.\r\n");
  // The DC override would be deleted because it was recorded as absent, yet it is still 2, so the
  // failure on the AC side ends the restore before the DC side is reached.
  EXPECT_EQ(override_of(kBalanced, kProcessor, kUnknownSetting), (PowerOverride{std::nullopt, 2}));
}

}  // namespace
}  // namespace zintrel
