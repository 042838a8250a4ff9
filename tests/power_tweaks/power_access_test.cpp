// The power access pieces that hold on every build: GUID text and structure, the status text,
// the active-plan word, the CPU-set walk and which power functions each operation calls (through
// a policy that answers in the system's stead). Under Wine, also what its own power functions
// and CPU sets give.
#include "special_tweaks/power_access.h"

#include <gtest/gtest.h>

#include "platform/error_messages.h"
#include "power_test_support.h"
#include "rollback/snapshot_validation.h"
#include "system_tools/system_tool.h"

namespace zintrel {
namespace {
using testing::cpu_set_records;
using testing::power_row;
using testing::RecordingPowerPolicy;

// For the operations that reach the registry or pass calls on: a simulated PC of its own (Linux).
using PowerAccessTest = testing::TweakTest;

// Turns a failure into its text and a success into "<ok>", so an expected error and an expected
// success compare as strings in one EXPECT_EQ.
std::string error_of(const Status& status) { return status.ok() ? "<ok>" : status.error(); }
template <class T>
std::string error_of(const Result<T>& result) {
  return result.ok() ? "<ok>" : result.error();
}

// Upper and lower case parse to the same structure. The first group fills data1, the next two fill
// data2 and data3, and the eight bytes of the last two groups fill data4 in order. The text made
// back is lower case.
TEST(ParsePowerGuidTest, MapsTheTextToTheWindowsStructureAndBack) {
  for (const char* text :
       {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"}) {
    auto guid = parse_power_guid(text);
    ASSERT_TRUE(guid.ok()) << guid.error();
    EXPECT_EQ(guid->data1, 0x8c5e7fdau);
    EXPECT_EQ(guid->data2, 0xe8bfu);
    EXPECT_EQ(guid->data3, 0x4a96u);
    EXPECT_EQ(guid->data4,
              (std::array<std::uint8_t, 8>{0x9a, 0x85, 0xa6, 0xe2, 0x3a, 0x8c, 0x63, 0x5c}));
    EXPECT_EQ(platform::power_guid_text(*guid), "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
  }
  const platform::PowerGuid small{1, 2, 3, {0, 4, 0, 0, 0, 0, 0, 5}};
  // Each field is padded with zeros to its full width, so data1 = 1 prints as 00000001 and the
  // byte 5 ends the twelve-digit group.
  EXPECT_EQ(platform::power_guid_text(small), "00000001-0002-0003-0004-000000000005");
  EXPECT_EQ(parse_power_guid("00000001-0002-0003-0004-000000000005").value(), small);
}

TEST(ParsePowerGuidTest, RefusesABracedGuidAndAnythingElseWithTheirTexts) {
  // A braced GUID gets its own text, apart from the one shared by every other malformed input
  // below.
  EXPECT_EQ(error_of(parse_power_guid("{8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c}")), "Invalid GUID");
  // Refused below: empty text, a plan name, a last group one digit short or one too long, a hyphen
  // moved by one place, a non-hex digit, an unclosed brace, and spaces in place of hyphens.
  for (const char* text :
       {"", "High performance", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635",
        "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635cc", "8c5e7fdae-8bf-4a96-9a85-a6e23a8c635c",
        "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635g", "{8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c",
        "8c5e7fda e8bf 4a96 9a85 a6e23a8c635c"}) {
    EXPECT_EQ(error_of(parse_power_guid(text)), "Invalid power policy GUID") << text;
  }
}

TEST(PowerCallResultTest, TurnsEveryStatusButZeroIntoTheFixedText) {
  EXPECT_TRUE(power_call_result(0).ok());
  // Any nonzero status, up to the largest 32-bit one, is written in decimal into the same text.
  EXPECT_EQ(error_of(power_call_result(5)),
            "Windows power policy error 5; the setting may be unavailable or managed by an "
            "administrator");
  EXPECT_EQ(error_of(power_call_result(0xFFFFFFFFu)),
            "Windows power policy error 4294967295; the setting may be unavailable or managed by "
            "an administrator");
}

TEST(FindPowerSchemeGuidTest, TakesTheFirstGuidShapedWordInItsOwnCase) {
  struct Case {
    std::string output;
    std::string guid;
  };
  const Case cases[] = {
      {"Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n",
       "381b4222-f694-41f0-9685-ff5bb260df2e"},
      {"Power Scheme GUID: 8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C  (High performance)",
       "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"},
      {"a1841308-3541-4fab-bc81-f71556f20b4a", "a1841308-3541-4fab-bc81-f71556f20b4a"},
      // Unicode white space separates words too: no-break space and ideographic space.
      {"GUID:\u00A0381b4222-f694-41f0-9685-ff5bb260df2e\u3000(Balanced)",
       "381b4222-f694-41f0-9685-ff5bb260df2e"},
      {"x 381b4222-f694-41f0-9685-ff5bb260df2eX 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c y",
       "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"},
  };
  // In the last case the first candidate ends in X, so that word is not GUID-shaped and the next
  // word is taken.
  for (const Case& c : cases) {
    auto guid = find_power_scheme_guid(c.output);
    ASSERT_TRUE(guid.ok()) << c.output;
    EXPECT_EQ(*guid, c.guid);
  }
  // Schemes compare without regard to case, but a trailing space makes them differ, so no trimming
  // is done.
  EXPECT_TRUE(is_same_scheme("8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C", kHighPerformanceScheme));
  EXPECT_FALSE(is_same_scheme("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c ", kHighPerformanceScheme));
}

TEST(FindPowerSchemeGuidTest, WithoutAGuidShapedWordTheActivePlanCannotBeRead) {
  // Each of these fails: no GUID, a non-hex digit, a GUID joined to the colon before it, one in
  // braces, one with a fifth group, and one with underscores. A GUID has to stand as a whole word.
  for (const std::string& output :
       {std::string(""), std::string("Power Scheme GUID: (Balanced)"),
        std::string("Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2g  (Balanced)"),
        std::string("GUID:381b4222-f694-41f0-9685-ff5bb260df2e"),
        std::string("{381b4222-f694-41f0-9685-ff5bb260df2e}"),
        std::string("381b4222-f694-41f0-9685-ff5bb260df2e-0000"),
        std::string("381b4222_f694_41f0_9685_ff5bb260df2e")}) {
    EXPECT_EQ(error_of(find_power_scheme_guid(output)), "could not read the active power plan")
        << output;
  }
}

TEST(QueryActiveSchemeTest, GivesTheLowerCaseTextOrTheWindowsFailure) {
  RecordingPowerPolicy policy;
  policy.active_answer = platform::ActiveSchemeAnswer{
      0, parse_power_guid("8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C").value()};
  // Status 0 with a GUID gives its text in lower case. Status 0 without a GUID and a nonzero
  // status each fail, with different texts.
  EXPECT_EQ(query_active_scheme(policy).value(), "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
  policy.active_answer = platform::ActiveSchemeAnswer{0, std::nullopt};
  EXPECT_EQ(error_of(query_active_scheme(policy)), "Windows did not return a power scheme");
  policy.active_answer = platform::ActiveSchemeAnswer{2, std::nullopt};
  EXPECT_EQ(error_of(query_active_scheme(policy)),
            "Windows power policy error 2; the setting may be unavailable or managed by an "
            "administrator");
}

TEST(ReadAcPowerIndexTest, RefusesAValueAboveTheRowsBound) {
  RecordingPowerPolicy policy;
  const PowerTweak& pcie = power_row("pcie_link_power");  // bound 2
  policy.read_answer = platform::PowerIndexAnswer{0, 2};
  // The bound itself is accepted and one above it is refused. A failing status wins over whatever
  // value comes with it.
  EXPECT_EQ(read_ac_power_index(policy, testing::kBalanced, pcie).value(), 2u);
  policy.read_answer = platform::PowerIndexAnswer{0, 3};
  EXPECT_EQ(error_of(read_ac_power_index(policy, testing::kBalanced, pcie)),
            "Windows returned an unsupported policy value");
  policy.read_answer = platform::PowerIndexAnswer{0xFFFFFFFFu, 0};
  EXPECT_EQ(error_of(read_ac_power_index(policy, testing::kBalanced, pcie)),
            error_of(power_call_result(0xFFFFFFFFu)));
  // The plan is parsed first; nothing is called for a plan that is not a GUID.
  policy.calls.clear();
  EXPECT_EQ(error_of(read_ac_power_index(policy, "Balanced", pcie)), "Invalid power policy GUID");
  EXPECT_TRUE(policy.calls.empty());
}

TEST_F(PowerAccessTest, WriteAcPowerIndexRefusesAMissingPlanBeforeTheRangeAndAnyWrite) {
  RecordingPowerPolicy policy;
  const PowerTweak& pcie = power_row("pcie_link_power");
  // The plan's absence is found first. The value is above the bound as well, yet the error names
  // the plan, and the policy is never called.
  EXPECT_EQ(error_of(write_ac_power_index(policy, "00000000-0000-0000-0000-00000000abcd", pcie,
                                          pcie.upper_bound + 1)),
            "The original power plan no longer exists; recovery data was retained");
  EXPECT_TRUE(policy.calls.empty());
}

TEST_F(PowerAccessTest, ReactivateSchemeIfActiveSetsOnlyTheActivePlanActiveAgain) {
  RecordingPowerPolicy policy;
  policy.active_answer =
      platform::ActiveSchemeAnswer{0, parse_power_guid(testing::kBalanced).value()};
  // Power Saver is not the active Balanced plan, so only the active scheme is read.
  ASSERT_TRUE(reactivate_scheme_if_active(policy, testing::kPowerSaver).ok());
  EXPECT_EQ(policy.calls, std::vector<std::string>{"PowerGetActiveScheme"});

  policy.calls.clear();
  // The active plan given in upper case still counts as active, so it is set active again.
  const Status again = reactivate_scheme_if_active(policy, "381B4222-F694-41F0-9685-FF5BB260DF2E");
  EXPECT_EQ(policy.calls,
            (std::vector<std::string>{"PowerGetActiveScheme", "PowerSetActiveScheme"}));
#ifndef _WIN32  // Wine's PowerSetActiveScheme may answer anything; the simulated PC's succeeds.
  EXPECT_TRUE(again.ok()) << again.error();
#endif
}

// The CPU-set list, walked record by record; the row then has its AC index read.
TEST(CheckPowerSettingSupportedTest, NeedsTwoEfficiencyClassesInAWellFormedCpuSetList) {
  const PowerTweak& hybrid = power_row("hybrid_short_threads");
  constexpr char kOneClass[] =
      "This setting requires a CPU with different efficiency classes. No settings were changed.";
  // Overwrites the size byte at the given offset, making a record either too short or one that
  // reaches past the end.
  const auto with_size = [](std::vector<std::uint8_t> records, std::size_t at, std::uint8_t size) {
    records[at] = size;
    return records;
  };
  // The cases below take the second record to start 32 bytes in, so offset 32 + 4 lies inside it.
  std::vector<std::uint8_t> other_type = cpu_set_records({1, 0});
  other_type[32 + 4] = 1;                   // not a CPU set: its class byte does not count
  // The first record declares 40 bytes and has class 1, and the appended one declares 32 bytes
  // with class 0. A walk that steps by each record's own size therefore still finds two classes.
  std::vector<std::uint8_t> padded(40, 0);  // one record of 40 bytes, then one of 32
  padded[0] = 40;
  padded[platform::kCpuSetEfficiencyClassOffset] = 1;
  padded.insert(padded.end(), 32, 0);
  padded[40] = 32;
  std::vector<std::uint8_t> trailing = cpu_set_records({1, 0});
  // Four bytes after the last whole record are too few for another record, so the list is
  // incomplete.
  trailing.resize(trailing.size() + 4, 0);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> records;
    std::optional<platform::CpuSetAnswer> second;
    std::string result;
  };
  // The 1 MiB + 1 list is refused for its size alone. A second answer of 72 bytes, more than the
  // 64 of the two records first reported, counts as a change of topology, and so does a failing
  // second call.
  const Case cases[] = {
      {"two classes", cpu_set_records({1, 1, 0, 0}), std::nullopt, "<ok>"},
      {"records of more than 32 bytes", padded, std::nullopt, "<ok>"},
      {"one class", cpu_set_records({0, 0, 0, 0}), std::nullopt, kOneClass},
      {"only one of them a CPU set", other_type, std::nullopt, kOneClass},
      {"no records", {}, std::nullopt, "CPU scheduling topology could not be read"},
      {"more than 1 MiB", std::vector<std::uint8_t>(1024 * 1024 + 1, 0), std::nullopt,
       "CPU scheduling topology could not be read"},
      {"the second call fails", cpu_set_records({1, 0}), platform::CpuSetAnswer{false, 64},
       "CPU scheduling topology changed; try again"},
      {"the second call needs more", cpu_set_records({1, 0}), platform::CpuSetAnswer{true, 72},
       "CPU scheduling topology changed; try again"},
      {"four bytes after the last record", trailing, std::nullopt, "Incomplete CPU topology"},
      {"a record below 32 bytes", with_size(cpu_set_records({1, 0}), 0, 24), std::nullopt,
       "Invalid CPU topology record"},
      {"a record past the end", with_size(cpu_set_records({1, 0}), 32, 40), std::nullopt,
       "Invalid CPU topology record"},
  };
  for (const Case& c : cases) {
    RecordingPowerPolicy policy;
    policy.cpu_sets = c.records;
    policy.second_cpu_set_answer = c.second;
    // Every case answers an AC index of 5 as well, so a case that reaches the index read passes,
    // and only the CPU-set walk decides the result.
    policy.read_answer = platform::PowerIndexAnswer{0, 5};
    EXPECT_EQ(error_of(check_power_setting_supported(policy, testing::kBalanced, hybrid)), c.result)
        << c.what;
  }
}

TEST(CheckPowerSettingSupportedTest, ARowWithoutTheFlagNeverAsksForTheCpuSets) {
  RecordingPowerPolicy policy;
  policy.read_answer = platform::PowerIndexAnswer{0, 1};
  ASSERT_TRUE(
      check_power_setting_supported(policy, testing::kBalanced, power_row("pcie_link_power")).ok());
  // A row without the CPU-set flag makes exactly one call, the AC index read, and its value is
  // still checked against the bound.
  EXPECT_EQ(policy.calls, std::vector<std::string>{"PowerReadACValueIndex"});
  policy.read_answer = platform::PowerIndexAnswer{0, 3};
  EXPECT_EQ(error_of(check_power_setting_supported(policy, testing::kBalanced,
                                                   power_row("pcie_link_power"))),
            "Windows returned an unsupported policy value");
}

#ifdef _WIN32
// What Wine's own power functions and CPU sets give, where it has them.
TEST(SystemPowerPolicyTest, TheActivePlanComesFromPowerGetActiveScheme) {
  const platform::ActiveSchemeAnswer answer = platform::system_power_policy().get_active_scheme();
  // Any nonzero status must come back as power_call_result's text for that status before the test
  // skips.
  if (answer.status != 0) {
    EXPECT_EQ(error_of(query_active_scheme(platform::system_power_policy())),
              error_of(power_call_result(answer.status)));
    GTEST_SKIP() << "PowerGetActiveScheme answers status " << answer.status
                 << " here (Wine has no power policy): only that failure's text was checked";
  }
  auto scheme = query_active_scheme(platform::system_power_policy());
  ASSERT_TRUE(scheme.ok()) << scheme.error();
  EXPECT_TRUE(is_guid(*scheme)) << *scheme;
  // A successful read is a GUID in lower case.
  EXPECT_EQ(*scheme, ascii_lower(*scheme));
}

TEST(SystemPowerPolicyTest, AFunctionWindowsLacksAnswersWithItsStatus) {
  const platform::PowerGuid balanced = parse_power_guid(testing::kBalanced).value();
  const PowerTweak& row = power_row("pcie_link_power");
  const platform::PowerIndexAnswer answer = platform::system_power_policy().read_ac_value_index(
      balanced, parse_power_guid(row.subgroup_guid).value(),
      parse_power_guid(row.setting_guid).value());
  // Only status 127, which the skip takes to mean the function is missing, reaches the check.
  // read_ac_power_index must then give the plain status text.
  if (answer.status != 127) GTEST_SKIP() << "PowerReadACValueIndex is available here";
  EXPECT_EQ(error_of(read_ac_power_index(platform::system_power_policy(), testing::kBalanced, row)),
            error_of(power_call_result(127)));
}

TEST(SystemPowerPolicyTest, TheSystemsCpuSetsAreWellFormedRecords) {
  // A query with an empty buffer that reports no length is taken to mean the function is missing
  // here.
  if (platform::system_power_policy().get_system_cpu_set_information({}).returned_length == 0) {
    GTEST_SKIP() << "GetSystemCpuSetInformation is not available here";
  }
  const std::string result = error_of(check_power_setting_supported(
      platform::system_power_policy(), testing::kBalanced, power_row("hybrid_long_threads")));
  // The result may be any support answer, such as a single class, but never one of the four texts
  // for a malformed or unreadable list.
  for (const char* topology_fault :
       {"CPU scheduling topology could not be read", "CPU scheduling topology changed; try again",
        "Incomplete CPU topology", "Invalid CPU topology record"}) {
    EXPECT_NE(result, topology_fault);
  }
}

TEST(SystemPowercfgTest, APowercfgThatCannotBeStartedFailsWithTheRunnersText) {
  auto system = windows_directory(true);
  ASSERT_TRUE(system.ok()) << system.error();
  if (std::filesystem::exists(*system / "powercfg.exe")) {
    GTEST_SKIP() << "this Windows has powercfg";
  }
  const std::string error = error_of(run_powercfg({"/getactivescheme"}));
  // With no powercfg.exe in the system directory, the runner's text for status 2 follows the
  // prefix. active_power_scheme passes that same error through.
  EXPECT_EQ(error, "could not run powercfg: " + platform::windows_error(2).text());
  EXPECT_EQ(error_of(active_power_scheme()), error);
}
#endif

}  // namespace
}  // namespace zintrel
