// The simulated PC's power configuration as the program meets it (Linux): powercfg through the
// tool runner, the power-policy seam, and the registry's overrides and defaults.
#include <gtest/gtest.h>

#include "platform/error_messages.h"
#include "platform/files.h"
#include "power_test_support.h"
#include "system_tools/system_tool.h"

namespace zintrel {
namespace {
using testing::ac_index;
using testing::active_plan;
using testing::delete_plan;
using testing::kBalanced;
using testing::kHighPerformance;
using testing::kPowerSaver;
using testing::override_of;
using testing::power_row;
using testing::put_override;
using testing::reg_dword;
using testing::reg_sz;
using testing::switch_plan;

using SimPowerTest = testing::PowerTest;

using testing::kNoSuchPlan;

// The expected text keeps the trailing "\r\n", so any trimming by the tool runner would fail this
// test. The second call shows that the switch is accepted in upper case and with a "-" prefix as
// well as "/".
TEST_F(SimPowerTest, PowercfgPrintsTheActivePlanInWindowsLayoutUntrimmed) {
  EXPECT_EQ(run_powercfg({"/getactivescheme"}).value(),
            "Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n");
  EXPECT_EQ(active_plan(), kBalanced);
  switch_plan(kHighPerformance);
  EXPECT_EQ(run_powercfg({"-GETACTIVESCHEME"}).value(),
            "Power Scheme GUID: 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c  (High performance)\r\n");
  // The current plan stays the current one.
  ASSERT_TRUE(run_powercfg({"/setactive", "SCHEME_CURRENT"}).ok());
  EXPECT_EQ(active_plan(), kHighPerformance);
}

// An unknown GUID and a plan removed with delete_plan both fail with the same kNoSuchPlan text.
// This holds for /setactive and also for /setacvalueindex.
TEST_F(SimPowerTest, APlanThatDoesNotExistFailsWithTheTextOnStandardError) {
  EXPECT_EQ(run_powercfg({"/setactive", "00000000-0000-0000-0000-00000000abcd"}).error(),
            kNoSuchPlan);
  delete_plan(kPowerSaver);
  EXPECT_EQ(run_powercfg({"/setactive", kPowerSaver}).error(), kNoSuchPlan);
  EXPECT_EQ(run_powercfg({"/setacvalueindex", kPowerSaver, testing::kProcessor,
                          testing::kMinimumState, "50"})
                .error(),
            kNoSuchPlan);
  // None of the refused calls moved the active plan off Balanced.
  EXPECT_EQ(active_plan(), kBalanced);
  // A command the simulation does not implement, such as /list, fails with its own message. It
  // does not succeed silently, and it carries the same "powercfg returned an error: " prefix as
  // the other failures.
  EXPECT_EQ(run_powercfg({"/list"}).error(),
            "powercfg returned an error: powercfg: unsupported command line\n");
}

// An AC index read takes the plan's own override when there is one and falls back to the setting's
// default otherwise. Here epp has no override on Balanced, so 25 and 0 are the two plans'
// defaults.
TEST_F(SimPowerTest, AValueIndexIsThePlansOwnElseTheDefault) {
  const PowerTweak& epp = power_row("cpu_energy_performance");
  EXPECT_EQ(override_of(kBalanced, epp.subgroup_guid, epp.setting_guid), PowerOverride{});
  EXPECT_EQ(ac_index(kBalanced, epp), 25u);
  EXPECT_EQ(ac_index(kHighPerformance, epp), 0u);

  // The lower-case "scheme_current" resolves to the active plan, Balanced. The hex text "0x40" is
  // parsed as 64, which later shows up as the AC half of the override.
  ASSERT_TRUE(run_powercfg({"/setacvalueindex", "scheme_current", std::string(epp.subgroup_guid),
                            std::string(epp.setting_guid), "0x40"})
                  .ok());
  // The DC write names Balanced directly, with decimal 70. The AC and DC halves are stored
  // separately, so together the two writes give {64, 70}.
  ASSERT_TRUE(run_powercfg({"/setdcvalueindex", kBalanced, std::string(epp.subgroup_guid),
                            std::string(epp.setting_guid), "70"})
                  .ok());
  EXPECT_EQ(override_of(kBalanced, epp.subgroup_guid, epp.setting_guid), (PowerOverride{64, 70}));
  // The plan's own value now wins over its default of 25.
  EXPECT_EQ(ac_index(kBalanced, epp), 64u);
  // Another plan keeps its own default.
  EXPECT_EQ(ac_index(kPowerSaver, epp), 100u);
}

// These calls go through the power-policy seam that the program's power functions use. Each result
// is then checked against the same simulated state that powercfg reads.
TEST_F(SimPowerTest, ThePowerFunctionsSeeWhatPowercfgSees) {
  platform::PowerPolicy& policy = platform::system_power_policy();
  EXPECT_EQ(query_active_scheme(policy).value(), kBalanced);
  const PowerTweak& pcie = power_row("pcie_link_power");
  // Only the AC index is written, so the DC half of the override stays unset, hence the nullopt.
  ASSERT_TRUE(write_ac_power_index(policy, kPowerSaver, pcie, 0).ok());
  EXPECT_EQ(override_of(kPowerSaver, pcie.subgroup_guid, pcie.setting_guid),
            (PowerOverride{0, std::nullopt}));
  // set_active_scheme takes a parsed GUID rather than text and returns a numeric status, with 0
  // meaning success.
  ASSERT_EQ(policy.set_active_scheme(parse_power_guid(kPowerSaver).value()), 0u);
  EXPECT_EQ(active_plan(), kPowerSaver);
  // A plan that is gone: Windows' "file not found".
  delete_plan(kHighPerformance);
  // Once the plan is deleted, the seam returns status 2. read_ac_power_index turns that status
  // into the same error that power_call_result(2) gives.
  EXPECT_EQ(policy.set_active_scheme(parse_power_guid(kHighPerformance).value()), 2u);
  EXPECT_EQ(read_ac_power_index(policy, kHighPerformance, pcie).error(),
            power_call_result(2).error());
}

TEST_F(SimPowerTest, TheDefaultProcessorHasTwoEfficiencyClassesInWindowsLayout) {
  platform::PowerPolicy& policy = platform::system_power_policy();
  // A first call with an empty buffer only reports the length it needs. The default simulated
  // processor gives twelve fixed-size records.
  const std::uint32_t length = policy.get_system_cpu_set_information({}).returned_length;
  ASSERT_EQ(length, 12u * platform::kCpuSetRecordSize);
  std::vector<std::uint8_t> buffer(length);
  const platform::CpuSetAnswer answer = policy.get_system_cpu_set_information(buffer);
  ASSERT_TRUE(answer.succeeded);
  std::set<int> classes;
  // This walks the buffer one record at a time. Byte 0 of each record holds its size, byte 4 its
  // type, and byte 14 its logical processor index, which must run 0 to 11 in order.
  for (std::size_t at = 0; at < buffer.size(); at += platform::kCpuSetRecordSize) {
    EXPECT_EQ(buffer[at], platform::kCpuSetRecordSize);
    EXPECT_EQ(buffer[at + 4], 0) << "a CPU set";
    EXPECT_EQ(buffer[at + 14], at / platform::kCpuSetRecordSize) << "logical processor index";
    classes.insert(buffer[at + platform::kCpuSetEfficiencyClassOffset]);
  }
  // Across all records the efficiency classes must be exactly 0 and 1. With that layout the
  // hybrid_short_threads row passes the support check on Balanced.
  EXPECT_EQ(classes, (std::set<int>{0, 1}));
  EXPECT_TRUE(
      check_power_setting_supported(policy, kBalanced, power_row("hybrid_short_threads")).ok());
}

// A REG_DWORD override value is read as the index.
TEST_F(SimPowerTest, OverridesAreReadAsDwordsOrRefused) {
  put_override(kBalanced, testing::kProcessor, testing::kBoostMode, "ACSettingIndex", reg_dword(3));
  EXPECT_EQ(override_of(kBalanced, testing::kProcessor, testing::kBoostMode),
            (PowerOverride{3, std::nullopt}));
  // A string value in the DC slot makes the whole override read fail. It is not converted and not
  // skipped.
  put_override(kBalanced, testing::kProcessor, testing::kBoostMode, "DCSettingIndex", reg_sz(u"3"));
  EXPECT_EQ(read_power_override(kBalanced, testing::kProcessor, testing::kBoostMode).error(),
            "expected a DWORD registry value");
}

// powercfg.exe is replaced with a text file so that starting it fails. The tool runner and
// active_power_scheme then both report "could not run powercfg: " followed by the system's text
// for error 5.
TEST_F(SimPowerTest, APowercfgThatCannotBeStartedFailsWithTheSystemsText) {
  const auto powercfg = windows_directory(true).value() / "powercfg.exe";
  ASSERT_TRUE(platform::remove_file(powercfg).ok());
  testing::write_text(powercfg, "not a program");
  const std::string expected = "could not run powercfg: " + platform::windows_error(5).text();
  EXPECT_EQ(run_powercfg({"/getactivescheme"}).error(), expected);
  EXPECT_EQ(active_power_scheme().error(), expected);
}

}  // namespace
}  // namespace zintrel
