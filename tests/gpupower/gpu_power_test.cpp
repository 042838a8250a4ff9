// The graphics card's power profiles: the query's reading, and on the simulated PC the apply in
// this process when elevated and through the built program as the elevated instance when not.
#include "gpupower/gpu_power.h"

#include <gtest/gtest.h>

#include "common/json.h"

#ifndef _WIN32
#include "audit/audit_log.h"
#include "drives/maintenance_fixture.h"
#include "platform/process.h"
#include "platform/sim/state/sim_sensors.h"
#endif

namespace zintrel {
namespace {

// Runs the tool's text through the parser and then the serializer, so each case compares one
// compact string in which every field, null or not, is visible.
std::string info_json(std::string_view output) {
  return write_json(serialize_gpu_power_info(parse_gpu_power_info(output)), JsonLayout::compact)
      .value();
}

// The record each rejected output turns into: supported false, every figure null and
// default_is_max false, even when part of the line did parse.
constexpr char kUnsupported[] =
    R"({"supported":false,"current_w":null,"default_w":null,"min_w":null,"max_w":null,)"
    R"("default_is_max":false,"max_clock_mhz":null,"current_clock_mhz":null})";

TEST(GpuPowerInfoTest, ReadsTheFirstLineByItsRules) {
  struct Case {
    const char* output;
    const char* expected;  // the record, or kUnsupported
  };
  // Worked readings: watts round to the nearest whole, so 249.50 gives 250 and 249.49 gives 249;
  // -3 and 0.4 give 0, 5e12 is held at 4294967295, nan as the clock gives 0 and 12abc gives null.
  // Fewer than six fields, or an unreadable minimum or maximum, is unsupported. So is a minimum
  // above the maximum before rounding: 300.4 against 300 is refused although both round to 300.
  const Case cases[] = {
      {"249.50, 250.00, 100.00, 300.00, 2100, 210\r\n",
       R"({"supported":true,"current_w":250,"default_w":250,"min_w":100,"max_w":300,)"
       R"("default_is_max":false,"max_clock_mhz":2100,"current_clock_mhz":210})"},
      // Blank lines first; a default equal to the maximum; further fields and lines ignored.
      {"\r\n \t\r\n249.49,300,100,300,[N/A],[N/A],extra\r\n1,2,3,4,5,6\r\n",
       R"({"supported":true,"current_w":249,"default_w":300,"min_w":100,"max_w":300,)"
       R"("default_is_max":true,"max_clock_mhz":null,"current_clock_mhz":null})"},
      // An absent default is never the maximum; below 0, above 32 bits, NaN and junk.
      {"-3, , 0.4, 5e12, nan, 12abc",
       R"({"supported":true,"current_w":0,"default_w":null,"min_w":0,"max_w":4294967295,)"
       R"("default_is_max":false,"max_clock_mhz":0,"current_clock_mhz":null})"},
      {"", kUnsupported},
      {" \r\n \r\n", kUnsupported},
      {"249.50, 250.00, 100.00, 300.00, 2100", kUnsupported},
      {"249.50, 250.00, [N/A], 300.00, 2100, 210", kUnsupported},
      {"249.50, 250.00, 100.00, [Not Supported], 2100, 210", kUnsupported},
      {"300, 300, 300.4, 300, 2100, 210", kUnsupported},
      {"300, 300, 301, 300, 2100, 210", kUnsupported},
  };
  for (const Case& c : cases) EXPECT_EQ(info_json(c.output), c.expected) << c.output;
}

// The payload is the watts, a colon, then the clock in MHz, or the word release when no clock is
// locked.
TEST(GpuPowerPayloadTest, IsTheWattsAndTheClockOrRelease) {
  EXPECT_EQ(gpu_profile_argument(250, 1800), "250:1800");
  EXPECT_EQ(gpu_profile_argument(250, std::nullopt), "250:release");
}

// The payload is checked before any nvidia-smi call. A payload with no colon is malformed. The
// watts must be a whole number that is not negative and fits in 32 bits, so 4294967296 fails. The
// clock must be digits or the exact lowercase word release. The error quotes the part as received,
// spaces kept, and everything after the first colon is the clock part, so 1800:1 is one bad clock.
TEST(GpuPowerPayloadTest, AMalformedPayloadFailsBeforeTheToolRuns) {
  const std::pair<const char*, const char*> cases[] = {
      {"250", "malformed profile payload: 250"}, {"", "malformed profile payload: "},
      {"abc:1800", "not a wattage: abc"},        {" abc :1800", "not a wattage:  abc "},
      {"-250:1800", "not a wattage: -250"},      {"4294967296:1800", "not a wattage: 4294967296"},
      {"250:fast", "not a clock: fast"},         {"250:Release", "not a clock: Release"},
      {"250: 18 00", "not a clock:  18 00"},     {"250:1800:1", "not a clock: 1800:1"},
  };
  for (const auto& [payload, text] : cases) {
    const Status status = apply_gpu_profile_elevated(payload);
    // ASSERT ends the case on an unexpected success, so error() below is only read from a failed
    // status.
    ASSERT_FALSE(status.ok()) << payload;
    EXPECT_EQ(status.error(), text) << payload;
  }
}

#ifndef _WIN32  // the simulated PC's nvidia-smi, elevation and the built program

using testing::failure;
using testing::success;

class GpuPowerTest : public testing::MaintenanceTest {
 protected:
  // Registers which elevation access set_gpu_profile uses; each test picks in_process or
  // through_instance before calling it.
  void use(ElevationAccess access) {
    app().states().manage(std::make_shared<ElevationAccess>(std::move(access)));
  }

  // The default card with the power fields of `line` (the query's six, in order).
  void set_card(const std::vector<std::string>& fields, Json tool = Json::object()) {
    // Field i of the argument sets kNames[i], so a shorter list leaves the later fields as the
    // default state has them.
    static const char* const kNames[] = {"power.limit",         "power.default_limit",
                                         "power.min_limit",     "power.max_limit",
                                         "clocks.max.graphics", "clocks.current.graphics"};
    // Each call starts again from the default sensors state, so one case's tool settings do not
    // carry into the next.
    Json state = platform::sim::default_sensors_state();
    for (std::size_t i = 0; i < fields.size(); ++i) state["cards"][0][kNames[i]] = fields[i];
    // A JSON merge patch: the keys given replace those of the nvidia_smi section, and the empty
    // default object changes nothing.
    state["nvidia_smi"].merge_patch(tool);
    set_state(platform::sim::kSensorsState, state);
  }

  // The calls of nvidia-smi that change the card.
  std::vector<std::string> changes() const {
    // Keeps only the calls that address a card with -i and cuts the 11 characters of "nvidia-smi
    // ", leaving for example "-i 0 -pl 250"; the query call does not match and is left out.
    std::vector<std::string> found;
    for (const std::string& call : tool_calls()) {
      if (call.starts_with("nvidia-smi -i")) found.push_back(call.substr(11));
    }
    return found;
  }

  std::string power_limit_now() {
    auto state = platform::sim::read_state(sim_root(), platform::sim::kSensorsState);
    // The limit as the simulated card stores it, in its text form such as "280.00"; an unreadable
    // state yields a text no case expects, so the comparison fails with a readable value.
    return state.ok() ? state->at("cards")[0].value("power.limit", "") : "<unreadable>";
  }
};

// The six query fields in order: limit 249.50 W, default 250, minimum 100, maximum 300, max clock
// 2100 MHz and current clock 210 MHz.
const std::vector<std::string> kCard = {"249.50", "250.00", "100.00", "300.00", "2100", "210"};

TEST_F(GpuPowerTest, WithoutTheToolTheCardIsUnsupportedAndNothingIsSet) {
  // The set fails with the unsupported text and no call reaches the tool at all, not even the
  // query.
  set_card(kCard, {{"location", "absent"}});
  use(in_process());
  EXPECT_EQ(call("gpu_power_info"), success(kUnsupported));
  EXPECT_EQ(call("set_gpu_profile", R"({"watts":250})"),
            failure("this GPU does not expose a settable power limit"));
  EXPECT_TRUE(tool_calls().empty());
  EXPECT_TRUE(audit_log().empty());
}

TEST_F(GpuPowerTest, TheQueryIsSentAsWrittenAndASetLimitIsReadBack) {
  set_card(kCard);
  use(in_process());
  EXPECT_EQ(call("gpu_power_info"),
            success(R"({"supported":true,"current_w":250,"default_w":250,"min_w":100,)"
                    R"("max_w":300,"default_is_max":false,"max_clock_mhz":2100,)"
                    R"("current_clock_mhz":210})"));
  EXPECT_EQ(tool_calls(),
            std::vector<std::string>{"nvidia-smi " + std::string(kGpuPowerQueryArgument) + " " +
                                     std::string(kGpuPowerFormatArgument)});
  // ASSERT, so the read-back below is only checked after a set that succeeded; the 260 then shows
  // in both the power query and the thermal report.
  ASSERT_EQ(call("set_gpu_profile", R"({"watts":260})"), success("null"));
  EXPECT_NE(call("gpu_power_info").json.find(R"("current_w":260,)"), std::string::npos);
  EXPECT_NE(call("thermal_report").json.find(R"("power_limit_w":260.0,)"), std::string::npos);
}

TEST_F(GpuPowerTest, ElevatedTheProfileIsClampedAndAppliedHereWithoutAnEntry) {
  struct Case {
    const char* args;
    Json tool;  // the sensors state's nvidia-smi section, merged
    host::Reply reply;
    std::vector<std::string> changes;
    const char* limit_after;
  };
  // Clamping traced: 50 W is raised to the 100 W minimum and 400 W is lowered to the 300 W
  // maximum. A 2500 MHz lock is cut to the 2100 MHz max clock and sent as the range 0,2100, while
  // 280 W and 1500 MHz pass unchanged. A refused limit leaves the card at its seeded 249.50, and
  // the tool's text comes back trimmed of spaces and line ends from either stream.
  const Case cases[] = {
      {R"({"watts":50,"lockClockMhz":2500})",
       Json::object(),
       success("null"),
       {"-i 0 -pl 100", "-i 0 -lgc 0,2100"},
       "100.00"},
      {R"({"watts":280,"lockClockMhz":1500})",
       Json::object(),
       success("null"),
       {"-i 0 -pl 280", "-i 0 -lgc 0,1500"},
       "280.00"},
      // No clock, or null: a release, whose failure is not reported.
      {R"({"watts":400,"lockClockMhz":null})",
       {{"fail", {{"-rgc", "Not permitted"}}}},
       success("null"),
       {"-i 0 -pl 300", "-i 0 -rgc"},
       "300.00"},
      {R"({"watts":400})",
       Json::object(),
       success("null"),
       {"-i 0 -pl 300", "-i 0 -rgc"},
       "300.00"},
      // A refused limit stops before the clock; a refused lock keeps the new limit.
      {R"({"watts":250,"lockClockMhz":1800})",
       {{"fail", {{"-pl", "  Changing power management limit is not supported.\r\n"}}}},
       failure("Changing power management limit is not supported."),
       {"-i 0 -pl 250"},
       "249.50"},
      {R"({"watts":250,"lockClockMhz":1800})",
       {{"fail", {{"-lgc", "Insufficient Permissions\n"}}}, {"fail_stream", "stdout"}},
       failure("Insufficient Permissions"),
       {"-i 0 -pl 250", "-i 0 -lgc 0,1800"},
       "250.00"},
  };
  use(in_process());
  for (const Case& c : cases) {
    set_card(kCard, c.tool);
    // Removing the tool-call log makes changes() see only this case's calls.
    std::filesystem::remove(platform::sim::tool_calls_log(sim_root()));
    EXPECT_EQ(call("set_gpu_profile", c.args), c.reply) << c.args;
    EXPECT_EQ(changes(), c.changes) << c.args;
    EXPECT_EQ(power_limit_now(), c.limit_after) << c.args;
  }
  EXPECT_TRUE(audit_log().empty());
}

// A hung nvidia-smi is ended at the limit and counts as one that did not run.
TEST_F(GpuPowerTest, AHungToolIsEndedAtTheLimitAndCountsAsOneThatDidNotRun) {
  // A one-second limit keeps the hang short; it is set back to kNvidiaSmiLimit at the end, which
  // is reached because the test has no ASSERT.
  set_nvidia_smi_limit(std::chrono::milliseconds(1000));
  use(in_process());
  // Every call hangs, so the query counts as not run: the info reads unsupported and the set stops
  // with the unsupported text before any change.
  set_card(kCard, {{"hang", true}});
  EXPECT_EQ(call("gpu_power_info"), success(kUnsupported));
  EXPECT_EQ(call("set_gpu_profile", R"({"watts":250})"),
            failure("this GPU does not expose a settable power limit"));
  EXPECT_TRUE(changes().empty());

  // Now only -pl hangs: the query answers, the limit call is ended after 1000 ms, and its timeout
  // text becomes the error.
  set_card(kCard, {{"hang_on", Json::array({"-pl"})}});
  EXPECT_EQ(call("set_gpu_profile", R"({"watts":250,"lockClockMhz":1800})"),
            failure("could not run nvidia-smi: nvidia-smi did not finish within 1000 ms"));
  EXPECT_EQ(changes(), std::vector<std::string>{"-i 0 -pl 250"}) << "the clock step never ran";
  set_nvidia_smi_limit(kNvidiaSmiLimit);
}

TEST_F(GpuPowerTest, ThroughTheInstanceTheProfileIsAppliedWithOneEntry) {
  set_card(kCard);
  use(through_instance());
  // Through the instance, the audit log gets a restore-point entry and then one gpu-power-limit
  // entry naming the payload.
  EXPECT_EQ(call("set_gpu_profile", R"({"watts":250,"lockClockMhz":1800})"), success("null"));
  EXPECT_EQ(changes(), (std::vector<std::string>{"-i 0 -pl 250", "-i 0 -lgc 0,1800"}));
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok", "gpu-power-limit 250:1800 ok"}));
}

TEST_F(GpuPowerTest, AFailureInTheInstanceIsExitCodeOneWithTheToolsTextInTheEntry) {
  set_card(kCard, {{"fail", {{"-pl", "Insufficient Permissions\r\n"}}}});
  use(through_instance());
  // The caller sees only the instance's exit code; the tool's text, trimmed of its line end, is in
  // the audit entry, and the refused limit stops the clock step.
  EXPECT_EQ(call("set_gpu_profile", R"({"watts":250,"lockClockMhz":1800})"),
            failure("the elevated action exited with code 1"));
  EXPECT_EQ(changes(), std::vector<std::string>{"-i 0 -pl 250"});
  EXPECT_EQ(audit_log(), (std::vector<std::string>{
                             "restore-point system ok",
                             "gpu-power-limit 250:1800 failed: Insufficient Permissions"}));
}

TEST_F(GpuPowerTest, ADeclinedPromptIsTheLaunchersTextAndNothingIsRecorded) {
  set_card(kCard);
  auto elevation = platform::sim::read_state(sim_root(), platform::sim::kElevationState);
  ASSERT_TRUE(elevation.ok());
  (*elevation)["consent"] = "decline";
  // With consent set to decline, the launch fails with the launcher's text, so no tool call runs
  // and not even the restore-point entry is written.
  set_state(platform::sim::kElevationState, *elevation);
  use(through_instance());
  EXPECT_EQ(call("set_gpu_profile", R"({"watts":250})"),
            failure("elevation was cancelled or failed: The operation was canceled by the user. "
                    "(os error 1223)"));
  EXPECT_TRUE(changes().empty());
  EXPECT_TRUE(audit_log().empty());
}

TEST_F(GpuPowerTest, TheInstanceReadsItsPayloadAndRecordsItAsReceived) {
  struct Case {
    const char* payload;
    const char* error;  // nullptr: success
    std::vector<std::string> changes;
  };
  // The instance trims spaces around each part and accepts a leading plus. So " 250 : release "
  // sets 250 W and releases the clock, and "+260:+1900" locks the clock at 1900; the audit entry
  // still quotes the payload exactly as received.
  const Case cases[] = {
      {" 250 : release ", nullptr, {"-i 0 -pl 250", "-i 0 -rgc"}},
      {"+260:+1900", nullptr, {"-i 0 -pl 260", "-i 0 -lgc 0,1900"}},
      {"250", "malformed profile payload: 250", {}},
      {" abc :1800", "not a wattage:  abc ", {}},
      {"250:Release", "not a clock: Release", {}},
  };
  set_card(kCard);
  for (const Case& c : cases) {
    std::filesystem::remove(platform::sim::tool_calls_log(sim_root()));
    std::filesystem::remove(data_dir() / kAuditLogFileName);
    // Runs the built program as the elevated instance, with the flag and the payload as its two
    // arguments.
    auto run = platform::run_child(testing::sibling_program("zintrel"),
                                   {kElevatedGpuPowerFlag, c.payload});
    ASSERT_TRUE(run.ok()) << c.payload;
    // A failure is exit code 1 with the error and a newline on standard error; success is 0 with
    // nothing there.
    EXPECT_EQ(run->exit_code, c.error ? 1 : 0) << c.payload;
    EXPECT_EQ(run->standard_error, c.error ? std::string(c.error) + "\n" : "") << c.payload;
    EXPECT_EQ(changes(), c.changes) << c.payload;
    const std::string entry = std::string("gpu-power-limit ") + c.payload +
                              (c.error ? std::string(" failed: ") + c.error : " ok");
    // The restore-point entry comes first even when the payload is refused.
    EXPECT_EQ(audit_log(), (std::vector<std::string>{"restore-point system ok", entry}))
        << c.payload;
  }
}

#endif

}  // namespace
}  // namespace zintrel
