// The advice on tweaks for this PC: each rule over profiles planted in the shared state, as
// `advise_tweaks` answers it through the dispatcher, and the order of its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_harness.h"
#include "recommend/tweak_advice.h"
#include "support/test_support.h"
#include "systemprofile/system_profile.h"
#ifndef _WIN32
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_tools.h"
#endif

namespace zintrel::testing {
namespace {

// Fixture for tests that run commands with `call` and compare the reply with what `success` or
// `failure` builds. Each test plants or manages its own SystemProfileState before calling.
class AdviseTweaksTest : public CommandTest {
 protected:
  // A state that already holds `profile`, so no call detects one.
  std::shared_ptr<SystemProfileState> plant(const SystemProfile& profile) {
    // A new state on every call. The profile is written under the state's lock: the first
    // dereference reaches the guard, the second the held profile.
    auto state = std::make_shared<SystemProfileState>();
    **state->guarded.lock() = profile;
    // Handing the state to the app is what lets commands find it. The first test plants again on
    // each pass and expects the new profile's answer, so the state managed last is the one the
    // next call sees.
    app().states().manage(state);
    // Returned so that a test can reach `guarded`, as the poisoning test does.
    return state;
  }
};

// Each builder sets one fact and leaves every other field at its default. That way each rule is
// fed only the input it reads.
SystemProfile with_build(std::optional<std::string> build) {
  return {.windows_build = std::move(build)};
}
SystemProfile with_gpu(std::optional<std::string> gpu) { return {.gpu = std::move(gpu)}; }
SystemProfile with_disk(SystemDiskKind disk) { return {.system_disk = disk}; }
SystemProfile with_form(FormFactor form) { return {.form_factor = form}; }

TEST_F(AdviseTweaksTest, EachRuleReadsItsOneFactOfTheProfile) {
  struct Case {
    SystemProfile profile;
    const char* id;
    const char* row;  // the verdict and reason of the one row
  };
  // The expected tail of a row after its id, as compact JSON text. It is compared byte for byte,
  // so key order and spacing matter. A null reason_key means the verdict carries no reason.
  const char* const kRecommended = R"("verdict":"recommended","reason_key":null)";
  const char* const kNeutral = R"("verdict":"neutral","reason_key":null)";
  const char* const kUnsupported = R"("verdict":"unsupported","reason_key":"needs_win10_2004")";
  const char* const kLaptop = R"("verdict":"notrecommended","reason_key":"laptop_battery")";
  const char* const kWeakGpu = R"("verdict":"recommended","reason_key":"weak_gpu")";
  // Traced: "+19041" is one plus sign and then 19041, which is at least 19041, so recommended.
  // "19040.9999" keeps only 19040, so unsupported. "4294967295" still fits 32 bits, while
  // "4294967296" does not and gives neutral rather than unsupported. In "19041 .1" the space comes
  // before the full stop, so the part is not digits only.
  const Case cases[] = {
      // The build number: before the first full stop, "+" and digits only, 32 bits at most.
      {with_build("19041.1415"), "hardware_gpu_scheduling", kRecommended},
      {with_build("+19041"), "hardware_gpu_scheduling", kRecommended},
      {with_build("22631.4460"), "hardware_gpu_scheduling", kRecommended},
      {with_build("4294967295"), "hardware_gpu_scheduling", kRecommended},
      {with_build("18363"), "hardware_gpu_scheduling", kUnsupported},
      {with_build("19040.9999"), "hardware_gpu_scheduling", kUnsupported},
      {with_build("0"), "hardware_gpu_scheduling", kUnsupported},
      {with_build(""), "hardware_gpu_scheduling", kNeutral},
      {with_build(".1"), "hardware_gpu_scheduling", kNeutral},
      {with_build("+"), "hardware_gpu_scheduling", kNeutral},
      {with_build("abc"), "hardware_gpu_scheduling", kNeutral},
      {with_build("-19041"), "hardware_gpu_scheduling", kNeutral},
      {with_build(" 19041"), "hardware_gpu_scheduling", kNeutral},
      {with_build("19041 .1"), "hardware_gpu_scheduling", kNeutral},
      {with_build("++19041"), "hardware_gpu_scheduling", kNeutral},
      {with_build("4294967296"), "hardware_gpu_scheduling", kNeutral},
      {with_build("99999999999999999999999"), "hardware_gpu_scheduling", kNeutral},
      {with_build(std::nullopt), "hardware_gpu_scheduling", kNeutral},
      // The system disk, for the two tweaks that look at it.
      {with_disk(SystemDiskKind::hdd), "disable_windows_search_service",
       R"("verdict":"recommended","reason_key":"hdd_index_cost")"},
      {with_disk(SystemDiskKind::ssd), "disable_windows_search_service", kNeutral},
      {with_disk(SystemDiskKind::nvme), "disable_windows_search_service",
       R"("verdict":"notrecommended","reason_key":"fast_disk_no_gain")"},
      {with_disk(SystemDiskKind::unknown), "disable_windows_search_service", kNeutral},
      {with_disk(SystemDiskKind::hdd), "disable_startup_delay", kNeutral},
      {with_disk(SystemDiskKind::ssd), "disable_startup_delay", kRecommended},
      {with_disk(SystemDiskKind::nvme), "disable_startup_delay", kRecommended},
      {with_disk(SystemDiskKind::unknown), "disable_startup_delay", kNeutral},
      // The form factor, for both power tweaks.
      {with_form(FormFactor::desktop), "power_plan_performance", kRecommended},
      {with_form(FormFactor::laptop), "power_plan_performance", kLaptop},
      {with_form(FormFactor::unknown), "power_plan_performance", kNeutral},
      {with_form(FormFactor::desktop), "disable_power_throttling", kRecommended},
      {with_form(FormFactor::laptop), "disable_power_throttling", kLaptop},
      {with_form(FormFactor::unknown), "disable_power_throttling", kNeutral},
      // The adapter's name, its letters A to Z lowered, searched for the integrated names.
      {with_gpu("Intel(R) UHD Graphics 620"), "disable_transparency", kWeakGpu},
      {with_gpu("Intel(R) HD Graphics 4000"), "disable_transparency", kWeakGpu},
      {with_gpu("AMD Radeon(TM) Graphics"), "disable_transparency", kWeakGpu},
      {with_gpu("INTEL(R) IRIS(R) XE GRAPHICS"), "disable_transparency", kWeakGpu},
      {with_gpu("AMD Radeon(TM) Vega 8"), "disable_transparency", kWeakGpu},
      {with_gpu("AMD Radeon RX 6800"), "disable_transparency", kNeutral},
      {with_gpu("NVIDIA GeForce RTX 3060"), "disable_transparency", kNeutral},
      {with_gpu("Intel(R) UHDGraphics"), "disable_transparency", kNeutral},
      {with_gpu(std::nullopt), "disable_transparency", kNeutral},
      // Ids are matched byte for byte; one without a rule is neutral whatever the profile.
      {with_disk(SystemDiskKind::hdd), "DISABLE_WINDOWS_SEARCH_SERVICE", kNeutral},
      {with_form(FormFactor::desktop), "power_plan_performance ", kNeutral},
      {with_gpu("Intel(R) UHD Graphics 620"), "", kNeutral},
      {with_disk(SystemDiskKind::ssd), "network_latency", kNeutral},
  };
  // A fresh state for every case, so the profile of the case before cannot decide this answer.
  for (const Case& c : cases) {
    plant(c.profile);
    // One id per call, so the reply is an array of exactly one row.
    const Json ids = Json::array({c.id});
    // The expected id goes through write_json, so the empty id and the one with a trailing space
    // become JSON strings like any other. On failure the message names the id and the planted
    // profile as compact JSON.
    EXPECT_EQ(call("advise_tweaks", write_json(Json{{"ids", ids}}, JsonLayout::compact).value()),
              success("[{\"id\":" + write_json(Json(c.id), JsonLayout::compact).value() + "," +
                      c.row + "}]"))
        << c.id << " on "
        << write_json(serialize_system_profile(c.profile), JsonLayout::compact).value();
  }
}

TEST_F(AdviseTweaksTest, AnswersOneRowPerIdInOrderWithRepeatsAndEveryKey) {
  // Build 18363 is below 19041, so GPU scheduling is unsupported. "x" has no rule and is neutral.
  // The rows keep the order of the ids.
  plant(with_build("18363"));
  EXPECT_EQ(call("advise_tweaks", R"({"ids":["hardware_gpu_scheduling","x"]})"),
            success(R"([{"id":"hardware_gpu_scheduling","verdict":"unsupported",)"
                    R"("reason_key":"needs_win10_2004"},)"
                    R"({"id":"x","verdict":"neutral","reason_key":null}])"));
  // Power throttling reads only the form factor, so the NVMe disk leaves the laptop_battery
  // verdict as it is. The repeated id gives a repeated row, not one merged row.
  plant({.system_disk = SystemDiskKind::nvme, .form_factor = FormFactor::laptop});
  EXPECT_EQ(
      call("advise_tweaks", R"({"ids":["disable_power_throttling","disable_power_throttling"]})"),
      success(R"([{"id":"disable_power_throttling","verdict":"notrecommended",)"
              R"("reason_key":"laptop_battery"},)"
              R"({"id":"disable_power_throttling","verdict":"notrecommended",)"
              R"("reason_key":"laptop_battery"}])"));
  // An empty list answers an empty array, not an error.
  EXPECT_EQ(call("advise_tweaks", R"({"ids":[]})"), success("[]"));
}

TEST_F(AdviseTweaksTest, TheIdsAreReadBeforeTheProfileAndItsFailureFailsTheCall) {
  const auto state = plant(with_build("19045"));
  // The planted build is valid, so only the poisoning can make the profile read fail.
  poison(state->guarded);
  EXPECT_EQ(call("advise_tweaks", R"({"ids":["hardware_gpu_scheduling"]})"),
            failure("profile state is poisoned"));
  // Even with no ids the call fails, so the profile is read whether or not any id needs it.
  EXPECT_EQ(call("advise_tweaks", R"({"ids":[]})"), failure("profile state is poisoned"));
  // The state is still poisoned here, yet every case fails with the argument error. The ids are
  // therefore checked before the profile is touched.
  const std::pair<const char*, const char*> bad_ids[] = {
      {R"({"ids":5})", "invalid type: integer `5`, expected a sequence"},
      {R"({"ids":["x",1]})", "invalid type: integer `1`, expected a string"},
      {R"({"ids":null})", "invalid type: null, expected a sequence"},
      {"{}", "command advise_tweaks missing required key ids"},
  };
  // Every cause follows one fixed prefix naming the argument and the command. A missing key has
  // its own cause text.
  for (const auto& [args, cause] : bad_ids) {
    EXPECT_EQ(call("advise_tweaks", args),
              failure(std::string("invalid args `ids` for command `advise_tweaks`: ") + cause))
        << args;
  }
}

#ifndef _WIN32  // the detection's script runs on the simulated PC

TEST_F(AdviseTweaksTest, AnEmptyListStillDetectsTheProfileOnceForEveryLaterCall) {
  // An empty state with nothing planted, so the first call has to detect the profile itself.
  app().states().manage(std::make_shared<SystemProfileState>());
  EXPECT_EQ(call("advise_tweaks", R"({"ids":[]})"), success("[]"));
  // The default simulated PC: a desktop with an SSD on build 22631.
  EXPECT_EQ(
      call("advise_tweaks", R"({"ids":["power_plan_performance","disable_startup_delay"]})"),
      success(R"([{"id":"power_plan_performance","verdict":"recommended","reason_key":null},)"
              R"({"id":"disable_startup_delay","verdict":"recommended","reason_key":null}])"));
  // The system_profile command reads the same managed state.
  EXPECT_TRUE(call("system_profile").success);
  // The simulated PC records each tool it runs. Exactly one powershell run across three calls
  // shows that the first call's detection served both later calls.
  const auto calls = platform::sim::read_tool_calls(*platform::sim::sim_root());
  ASSERT_TRUE(calls.ok());
  EXPECT_EQ(std::count_if(calls->begin(), calls->end(),
                          [](const Json& c) { return c.at("tool") == "powershell"; }),
            1);
}

#endif

}  // namespace
}  // namespace zintrel::testing
