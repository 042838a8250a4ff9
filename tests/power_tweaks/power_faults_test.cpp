// One table of faults of the simulated PC, each reaching one failure text of the power tweaks
// through the engine: what the apply or rollback answers, what the audit log records, and whether
// the snapshot stays. A fault that only bends the PC's behaviour (writes or plan changes that do
// not stick) is then lifted, and the rollback that follows puts back what was recorded.
#include <gtest/gtest.h>

#include "platform/error_messages.h"
#include "power_test_support.h"
#include "special_tweaks/power_setting_tweaks.h"
#include "system_tools/system_tool.h"
#include "tweaks/tweak_engine.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
namespace sim = platform::sim;
using testing::ac_index;
using testing::active_plan;
using testing::change_power_state;
using testing::kBalanced;
using testing::kBoostMode;
using testing::kHighPerformance;
using testing::kPowerSaver;
using testing::kProcessor;
using testing::power_row;
using testing::power_values;
using testing::PowerValues;
using testing::reg_dword;
using testing::reg_sz;
using testing::value_path;

// --- the faults ---

void settings_do_not_stick() {
  // Sets a flag in the simulated PC's power state so that written settings are not kept;
  // plans_do_not_change does the same for plan switches.
  change_power_state([](Json& state) { state["settings_stick"] = false; });
}

void plans_do_not_change() {
  change_power_state([](Json& state) { state["plan_changes_stick"] = false; });
}

void one_efficiency_class() {
  change_power_state([](Json& state) {
    // Four entries, all in efficiency class 0: a well-formed list with a single class.
    state["cpu_sets"]["efficiency_classes"] = Json::array({0, 0, 0, 0});
  });
}

// Each mode names one way the simulated CPU-set buffer misbehaves, and the table pairs each mode
// with the text it must produce.
std::function<void()> cpu_set_buffer(const char* mode) {
  return
      [mode] { change_power_state([mode](Json& state) { state["cpu_sets"]["buffer"] = mode; }); };
}

// Every helper here works on the simulated PC's registry through the system registry.
platform::Registry& registry() { return platform::system_registry(); }

void delete_key(const std::string& path) {
  ASSERT_TRUE(registry().delete_tree(testing::kHklm, path).ok()) << path;
}

std::function<void()> deleted_plan(const char* plan) {
  return [plan] { testing::delete_plan(plan); };
}

std::function<void()> switched_plan(const char* plan) {
  return [plan] { testing::switch_plan(plan); };
}

void remove_boost_setting() {
  // Deletes the boost mode setting's key from the processor subgroup under the power settings key,
  // so the PC no longer offers boost.
  delete_key(std::string(sim::kPowerSettingsKey) + "\\" + kProcessor + "\\" + kBoostMode);
}

std::function<void()> balanced_override(const char* setting, const char* name,
                                        platform::RegistryData data,
                                        const char* subgroup = kProcessor) {
  // Captures by value, so the override is written when the fault runs, not when the table is
  // built. The subgroup defaults to the processor subgroup.
  return [=] { testing::put_override(kBalanced, subgroup, setting, name, data); };
}

// Boost mode and minimum processor state with values of Balanced's own, so that their rollback
// writes through powercfg rather than deleting.
void own_processor_values() {
  // Balanced gets its own boost AC and DC index of 1, a minimum state of 5 and a core parking
  // index of 10, so each later restore has a recorded value to write.
  balanced_override(kBoostMode, "ACSettingIndex", reg_dword(1))();
  balanced_override(kBoostMode, "DCSettingIndex", reg_dword(1))();
  balanced_override(testing::kMinimumState, "ACSettingIndex", reg_dword(5))();
  balanced_override(testing::kCoreParking, "ACSettingIndex", reg_dword(10))();
}

// With text, sets ActivePowerScheme to it, here a plan name instead of a GUID. With none, deletes
// the value so that no active plan can be read.
std::function<void()> active_plan_value(std::optional<std::u16string> text) {
  return [text] {
    auto key =
        registry().open_key(testing::kHklm, sim::kPowerSchemesKey, platform::RegistryAccess::all);
    ASSERT_TRUE(key.ok());
    if (text) {
      ASSERT_TRUE((*key)->set_value("ActivePowerScheme", testing::reg_sz(*text)).ok());
    } else {
      ASSERT_TRUE((*key)->delete_value("ActivePowerScheme").ok());
    }
  };
}

void powercfg_cannot_start() {
  // Replaces powercfg.exe in the system directory with a text file, so the file exists but cannot
  // be started. The table expects the runner's text for status 5.
  const fs::path powercfg = windows_directory(true).value() / "powercfg.exe";
  ASSERT_TRUE(platform::remove_file(powercfg).ok());
  testing::write_text(powercfg, "not a program");
}

std::function<void()> all(std::vector<std::function<void()>> faults) {
  // Runs the faults in the order given, so a switch to Power Saver lands before Balanced is
  // deleted.
  return [faults = std::move(faults)] {
    for (const auto& fault : faults) fault();
  };
}

// --- the table ---

enum class Stage { apply, rollback };

// One row per test. Positional initialisation fills these fields in order, so rows that stop after
// snapshot_kept get no stored snapshot and recoverable stays false.
struct Fault {
  std::string name;  // the test's name
  // A tweak id as the engine knows it; it may lie outside the power table.
  std::string id;
  Stage stage;
  // Before anything (may be empty); for a rollback the apply follows unless `stored` is set.
  std::function<void()> prepare;
  // Before the failing step: before the apply, or after it for a rollback.
  std::function<void()> fault;
  // The exact text expected from the engine, also checked as the tail of the last audit-log line.
  std::string error;
  // Whether a snapshot for the id remains after the failure. Apply refusals that leave no record
  // have false.
  bool snapshot_kept;
  // A snapshot written into the store instead of an apply.
  std::optional<SnapshotEntry> stored = std::nullopt;
  // Only the "power" state was bent: once it is lifted, the rollback succeeds.
  bool recoverable = false;
};

using testing::kNoSuchPlan;
constexpr char kOneClass[] =
    "This setting requires a CPU with different efficiency classes. No settings were changed.";
// The text for a restored plan that did not take, shared by the plan tweak and the preset.
constexpr char kPreviousPlan[] = "the previous power plan could not be verified";

// Builds the table. Its names become the test names, so each must be unique and made only of
// letters, digits and underscores.
std::vector<Fault> faults() {
  const std::string epp = "cpu_energy_performance";
  // epp_row supplies the subgroup and setting GUIDs for the stored snapshot whose plan is braced.
  const PowerTweak& epp_row = power_row(epp);
  // Only the ten rows whose fault is settings_do_not_stick or plans_do_not_change are recoverable.
  // The restore rows for a deleted Balanced plan switch to Power Saver first. That contrasts with
  // PowerTableWithItsActivePlanDeleted, where deleting the active Balanced plan fails the apply
  // with status 2 and leaves no snapshot. Stored rows run no apply before their rollback.
  std::vector<Fault> table = {
      // A setting that does not stick.
      {"PowerTableWriteDoesNotStick",
       epp,
       Stage::apply,
       {},
       settings_do_not_stick,
       "Windows did not retain the requested power policy",
       true,
       std::nullopt,
       true},
      {"BoostWritesDoNotStick",
       "turbo_boost",
       Stage::apply,
       {},
       settings_do_not_stick,
       "CPU boost configuration could not be verified; the snapshot was retained",
       true,
       std::nullopt,
       true},
      {"CoreParkingWriteDoesNotStick",
       "disable_core_parking",
       Stage::apply,
       {},
       settings_do_not_stick,
       "core parking configuration could not be verified; the snapshot was retained",
       true,
       std::nullopt,
       true},
      {"BoostRestoreDoesNotStick", "turbo_boost", Stage::rollback, own_processor_values,
       settings_do_not_stick,
       "power setting restoration could not be verified; the snapshot was retained", true,
       std::nullopt, true},
      {"CoreParkingRestoreDoesNotStick", "disable_core_parking", Stage::rollback,
       own_processor_values, settings_do_not_stick,
       "power setting restoration could not be verified; the snapshot was retained", true,
       std::nullopt, true},
      {"PowerTableRestoreDoesNotStick",
       epp,
       Stage::rollback,
       {},
       settings_do_not_stick,
       "Windows did not retain the requested power policy",
       true,
       std::nullopt,
       true},
      // A plan that does not change.
      {"PlanTweakPlanDoesNotChange",
       "power_plan_performance",
       Stage::apply,
       {},
       plans_do_not_change,
       "the selected power plan could not be verified",
       true,
       std::nullopt,
       true},
      {"PresetPlanDoesNotChange",
       "turbo_gaming",
       Stage::apply,
       {},
       plans_do_not_change,
       "the power plan did not change; the preset snapshot was retained",
       true,
       std::nullopt,
       true},
      {"PlanTweakRestoredPlanDoesNotChange",
       "power_plan_performance",
       Stage::rollback,
       {},
       plans_do_not_change,
       kPreviousPlan,
       true,
       std::nullopt,
       true},
      {"PresetRestoredPlanDoesNotChange",
       "turbo_gaming",
       Stage::rollback,
       {},
       plans_do_not_change,
       kPreviousPlan,
       true,
       std::nullopt,
       true},
      // A plan that no longer exists.
      {"PlanTweakWithoutHighPerformance",
       "power_plan_performance",
       Stage::apply,
       {},
       deleted_plan(kHighPerformance),
       kNoSuchPlan,
       true},
      {"PresetWithoutHighPerformance",
       "turbo_gaming",
       Stage::apply,
       {},
       deleted_plan(kHighPerformance),
       kNoSuchPlan,
       true},
      {"PowerTableRestoreIntoADeletedPlan",
       epp,
       Stage::rollback,
       {},
       all({switched_plan(kPowerSaver), deleted_plan(kBalanced)}),
       "The original power plan no longer exists; recovery data was retained",
       true},
      {"PlanTweakRestoreOfADeletedPlan",
       "power_plan_performance",
       Stage::rollback,
       {},
       deleted_plan(kBalanced),
       kNoSuchPlan,
       true},
      {"PresetRestoreOfADeletedPlan",
       "turbo_gaming",
       Stage::rollback,
       {},
       deleted_plan(kBalanced),
       kNoSuchPlan,
       true},
      {"BoostRestoreIntoADeletedPlan", "turbo_boost", Stage::rollback, own_processor_values,
       all({switched_plan(kPowerSaver), deleted_plan(kBalanced)}), kNoSuchPlan, true},
      {"PowerTableWithItsActivePlanDeleted",
       epp,
       Stage::apply,
       {},
       deleted_plan(kBalanced),
       power_call_result(2).error(),
       false},
      // A PC without the boost setting.
      {"BoostWithoutTheBoostSetting",
       "turbo_boost",
       Stage::apply,
       {},
       remove_boost_setting,
       "this PC does not expose the CPU turbo boost setting (common on some VMs, or on hardware "
       "without CPPC/dynamic boost support)",
       false},
      // A processor with one efficiency class, and CPU-set lists that cannot be read.
      {"ShortThreadsWithOneEfficiencyClass",
       "hybrid_short_threads",
       Stage::apply,
       {},
       one_efficiency_class,
       kOneClass,
       false},
      {"LongThreadsWithOneEfficiencyClass",
       "hybrid_long_threads",
       Stage::apply,
       {},
       one_efficiency_class,
       kOneClass,
       false},
      {"EmptyCpuSetList",
       "hybrid_short_threads",
       Stage::apply,
       {},
       cpu_set_buffer("empty"),
       "CPU scheduling topology could not be read",
       false},
      {"OversizedCpuSetList",
       "hybrid_short_threads",
       Stage::apply,
       {},
       cpu_set_buffer("oversized"),
       "CPU scheduling topology could not be read",
       false},
      {"ChangingCpuSetList",
       "hybrid_long_threads",
       Stage::apply,
       {},
       cpu_set_buffer("changing"),
       "CPU scheduling topology changed; try again",
       false},
      {"FailingCpuSetList",
       "hybrid_long_threads",
       Stage::apply,
       {},
       cpu_set_buffer("failing"),
       "CPU scheduling topology changed; try again",
       false},
      {"CpuSetListWithTrailingBytes",
       "hybrid_short_threads",
       Stage::apply,
       {},
       cpu_set_buffer("trailing_bytes"),
       "Incomplete CPU topology",
       false},
      {"CpuSetRecordTooShort",
       "hybrid_short_threads",
       Stage::apply,
       {},
       cpu_set_buffer("short_record"),
       "Invalid CPU topology record",
       false},
      {"CpuSetRecordPastTheEnd",
       "hybrid_long_threads",
       Stage::apply,
       {},
       cpu_set_buffer("overlong_record"),
       "Invalid CPU topology record",
       false},
      // A legacy snapshot, and others that cannot be restored.
      {"LegacyBoostSnapshot",
       "turbo_boost",
       Stage::rollback,
       {},
       {},
       "This legacy snapshot does not identify its original power plan. Recovery data was "
       "retained for manual review; no settings were changed.",
       true,
       SnapshotEntry(SnapshotEntry::PowerSetting{"2", "2"})},
      {"PowerTableSnapshotWithABracedPlan",
       epp,
       Stage::rollback,
       {},
       {},
       "Invalid GUID",
       true,
       SnapshotEntry(SnapshotEntry::PowerAcSetting{"{381b4222-f694-41f0-9685-ff5bb260df2e}",
                                                   std::string(epp_row.subgroup_guid),
                                                   std::string(epp_row.setting_guid), 25})},
      // Values Windows would not hand out, and a powercfg that cannot run.
      {"PowerTableValueAboveItsBound",
       "pcie_link_power",
       Stage::apply,
       {},
       balanced_override("ee12f906-d277-404b-b6da-e5fa1a576df5", "ACSettingIndex", reg_dword(7),
                         "501a4d13-42af-4429-9fd1-a8218c268e20"),
       "Windows returned an unsupported policy value",
       false},
      {"BoostOverrideThatIsText",
       "turbo_boost",
       Stage::apply,
       {},
       balanced_override(kBoostMode, "ACSettingIndex", reg_sz(u"2")),
       "expected a DWORD registry value",
       false},
      {"NoActivePlanForThePowerFunctions",
       epp,
       Stage::apply,
       {},
       active_plan_value(std::nullopt),
       "Windows did not return a power scheme",
       false},
      {"ActivePlanRecordedAsAName",
       "power_plan_performance",
       Stage::apply,
       {},
       active_plan_value(u"Balanced"),
       "could not read the active power plan",
       false},
      {"PowercfgCannotStart",
       "disable_core_parking",
       Stage::apply,
       {},
       powercfg_cannot_start,
       "could not run powercfg: " + platform::windows_error(5).text(),
       false},
  };
  return table;
}

// Each instance gets its fault row through GetParam and a simulated PC of its own from PowerTest.
class PowerFaultTest : public testing::PowerTest, public ::testing::WithParamInterface<Fault> {};
using PowerEdgeTest = testing::PowerTest;

TEST_P(PowerFaultTest, FailsWithItsTextAndKeepsTheRecordAsTheFailureLeavesIt) {
  const Fault& fault = GetParam();
  // prepare runs before anything is read, so the overrides from own_processor_values count as the
  // values before the test.
  if (fault.prepare) fault.prepare();
  const PowerValues before = power_values();
  const std::string plan = active_plan();
  const PowerTweak* row = find_power_tweak(fault.id);
  // Ids outside the power table have no row and no AC index. For a row, the index is read from the
  // plan that was active before the fault.
  const std::uint32_t ac_before = row != nullptr ? ac_index(plan, *row) : 0;
  if (fault.stored) {
    // A stored row writes its snapshot straight into the store and skips the apply. Other rollback
    // rows apply first, and that apply must succeed.
    write_store(fault.id, *fault.stored);
  } else if (fault.stage == Stage::rollback) {
    const auto applied = apply_tweak_by_id(fault.id, store_path());
    ASSERT_TRUE(applied.ok()) << applied.error();
  }
  // The store bytes are kept only for stored rows, which must leave them unchanged byte for byte.
  const std::string store_before = fault.stored ? store_bytes() : std::string();
  if (fault.fault) fault.fault();

  // The stage decides both the call and the audit prefix; either way the outcome must fail.
  const bool apply = fault.stage == Stage::apply;
  const auto outcome = apply ? apply_tweak_by_id(fault.id, store_path())
                             : rollback_tweak_by_id(fault.id, store_path());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), fault.error);
  // The last audit line reads "tweak-applied <id> failed: <error>", or the same with
  // tweak-reverted.
  EXPECT_EQ(audit_log().back(), std::string(apply ? "tweak-applied " : "tweak-reverted ") +
                                    fault.id + " failed: " + fault.error);
  EXPECT_EQ(has_snapshot(fault.id), fault.snapshot_kept);
  if (fault.stored) {
    EXPECT_EQ(store_bytes(), store_before) << "a refused snapshot stays as it was";
  }

  if (fault.recoverable) {
    // Resetting the power state to its default lifts the bent flags. The rollback must then put
    // back the plan and every recorded value.
    change_power_state([](Json& state) { state = sim::default_power_state(); });
    const auto recovered = rollback_tweak_by_id(fault.id, store_path());
    ASSERT_TRUE(recovered.ok()) << recovered.error();
    EXPECT_FALSE(has_snapshot(fault.id));
    EXPECT_EQ(active_plan(), plan);
    PowerValues expected = before;
    // For a power-table row, the restore writes into the plan the AC index read before the test,
    // so that path is expected to hold that index.
    if (row != nullptr) {
      expected[value_path(plan, row->subgroup_guid, row->setting_guid, "ACSettingIndex")] =
          reg_dword(ac_before);
    }
    EXPECT_EQ(power_values(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(SimulatedPc, PowerFaultTest, ::testing::ValuesIn(faults()),
                         [](const ::testing::TestParamInfo<Fault>& param) {
                           return param.param.name;
                         });

TEST_F(PowerEdgeTest, WithoutTheBoostSettingCoreParkingStillApplies) {
  // With the boost key gone, core parking, which also has a processor-subgroup setting, must still
  // apply and roll back.
  remove_boost_setting();
  ASSERT_TRUE(apply_tweak_by_id("disable_core_parking", store_path()).ok());
  ASSERT_TRUE(rollback_tweak_by_id("disable_core_parking", store_path()).ok());
}

// The two second readings that a write's own read-back cannot catch: a value that reads back once
// as written and then reverts.
TEST_F(PowerEdgeTest, AValueThatRevertsAfterItsReadBackFailsTheSecondReading) {
  testing::RecordingPowerPolicy policy;
  // The recording policy answers each write's read-back once with the written value. With settings
  // not sticking, the second reading then sees the old value.
  policy.writes_read_back_once = true;
  settings_do_not_stick();
  const auto applied = apply_power_tweak(policy, store_path(), "cpu_energy_performance");
  ASSERT_FALSE(applied.ok());
  // This is the policy path's own text, different from the engine's "did not retain" text for a
  // write whose read-back fails.
  EXPECT_EQ(applied.error(), "Power setting verification failed; recovery data was retained");
  EXPECT_TRUE(has_snapshot("cpu_energy_performance"));

  // The value did change after all; its restore now reads back once and then reverts.
  change_power_state([](Json& state) { state = sim::default_power_state(); });
  // Writes index 0 into Balanced through the system policy while settings still stick, standing
  // for the change that did happen.
  ASSERT_TRUE(write_ac_power_index(platform::system_power_policy(), kBalanced,
                                   power_row("cpu_energy_performance"), 0)
                  .ok());
  settings_do_not_stick();
  const auto rolled_back = rollback_power_tweak(policy, store_path(), "cpu_energy_performance");
  ASSERT_FALSE(rolled_back.ok());
  EXPECT_EQ(rolled_back.error(),
            "Power restoration could not be verified; recovery data was retained");
  EXPECT_TRUE(has_snapshot("cpu_energy_performance"));
}

TEST_F(PowerEdgeTest, AnIdOutsideThePowerTableIsNoPowerTweak) {
  // An id outside the power table is refused before the store is opened. dark_mode is no power
  // tweak, and turbo_boost, though the engine knows it, is not in the table.
  EXPECT_EQ(apply_power_tweak(store_path(), "dark_mode").error(), "Unknown power tweak");
  EXPECT_EQ(rollback_power_tweak(store_path(), "turbo_boost").error(), "Unknown power tweak");
  EXPECT_FALSE(fs::exists(store_path())) << "nothing was opened";
}

TEST_F(PowerEdgeTest, AValueAboveTheBoundIsNeverWritten) {
  testing::RecordingPowerPolicy policy;
  const PowerTweak& pcie = power_row("pcie_link_power");
  // The range check comes before any call on the policy. A write within range passes the policy's
  // failing status on as that status's text.
  EXPECT_EQ(write_ac_power_index(policy, kBalanced, pcie, pcie.upper_bound + 1).error(),
            "Power policy is outside its allowed range");
  EXPECT_TRUE(policy.calls.empty());
  policy.write_answer = 5;
  EXPECT_EQ(write_ac_power_index(policy, kBalanced, pcie, 0).error(), power_call_result(5).error());
}

}  // namespace
}  // namespace zintrel
