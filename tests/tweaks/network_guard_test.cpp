/*
 * Tests apply_with_network_guard, which wraps a tweak's apply with reachability probes and a
 * rollback. The apply, rollback, probe and pause are scripted as lambdas that log each step.
 * Further tests pin down which tweak ids are guarded and check network_reachable against loopback
 * listeners and a refused port. A last test runs the guard once with the real probe, where the
 * apply itself closes the only listening target.
 */
#include "tweaks/network_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_listener.h"

namespace zintrel {
namespace {

using std::chrono::milliseconds;
using testing::LoopbackListener;
using testing::RefusedPort;

// The exact texts the guard returns after a rollback that worked and after one that failed.
constexpr char kPutBack[] =
    "the connection stopped responding after this change, so it was put back exactly as it was";
constexpr char kPutBackFailed[] =
    "the connection stopped responding after this change and putting it back failed - use "
    "Restore All";

TEST(NetworkGuard, BuiltInTargetsStartWithThePublicResolver) {
  const ProbeTargets targets = default_probe_targets();
  // The first target is fixed; the second is only required to use port 443.
  EXPECT_EQ(targets.first, "1.1.1.1:443");
  EXPECT_TRUE(targets.second.ends_with(":443")) << targets.second;
}

// One guarded apply with a scripted network: every step lands in `steps` in the order it ran.
struct GuardCase {
  const char* name;
  const char* id;
  std::optional<std::string> apply_error;  // nullopt: the applier succeeds
  std::vector<bool> network;               // the probe's answers in turn; later probes say no
  std::optional<std::string> rollback_error;
  std::vector<std::string> steps;
  std::optional<std::string> error;  // nullopt: the apply succeeds
};

class NetworkGuardCase : public ::testing::TestWithParam<GuardCase> {};

// Together the cases trace the guard for the two guarded ids: a probe, then the apply. If that
// probe fails, the apply stands with no further probe, and a failed apply returns its own text
// unprobed. Otherwise a probe follows; on silence comes a 500 ms pause and one more probe. A
// second silence runs the rollback and returns kPutBack, or kPutBackFailed without the rollback's
// text. Other ids only apply.
TEST_P(NetworkGuardCase, RunsTheStepsAndGivesTheOutcome) {
  const GuardCase& c = GetParam();
  std::vector<std::string> steps;
  std::size_t probes = 0;
  // The pause callback logs "sleep 500" instead of waiting, so the cases run without delay.
  const auto outcome = apply_with_network_guard(
      c.id,
      [&]() -> TweakOutcome {
        steps.push_back("apply");
        if (c.apply_error) return Fail(*c.apply_error);
        return Ok();
      },
      [&]() -> TweakOutcome {
        steps.push_back("rollback");
        if (c.rollback_error) return Fail(*c.rollback_error);
        return Ok();
      },
      [&] {
        steps.push_back("probe");
        const std::size_t index = probes++;
        // A probe past the scripted answers reads as no network, so a case lists only the answers
        // it expects to use.
        return index < c.network.size() && c.network[index];
      },
      [&](milliseconds pause) { steps.push_back("sleep " + std::to_string(pause.count())); });

  // Comparing the whole list catches an extra, missing or reordered call.
  EXPECT_EQ(steps, c.steps);
  if (c.error) {
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), *c.error);
  } else {
    // error() is streamed only when the expectation fails, that is, when the outcome holds an
    // error.
    EXPECT_TRUE(outcome.ok()) << outcome.error();
  }
}

// gtest names each instance by GuardCase::name, which must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkGuardCase,
    ::testing::Values(GuardCase{"ReachableBeforeAndAfter",
                                "network_latency",
                                std::nullopt,
                                {true, true},
                                std::nullopt,
                                {"probe", "apply", "probe"},
                                std::nullopt},
                      GuardCase{"AnswersAgainAfterThePause",
                                "network_latency",
                                std::nullopt,
                                {true, false, true},
                                std::nullopt,
                                {"probe", "apply", "probe", "sleep 500", "probe"},
                                std::nullopt},
                      GuardCase{"SilentTwiceIsPutBack",
                                "network_latency",
                                std::nullopt,
                                {true, false, false},
                                std::nullopt,
                                {"probe", "apply", "probe", "sleep 500", "probe", "rollback"},
                                kPutBack},
                      GuardCase{"SilentTwiceIsPutBackForTheCongestionProvider",
                                "tcp_congestion_bbr",
                                std::nullopt,
                                {true, false, false},
                                std::nullopt,
                                {"probe", "apply", "probe", "sleep 500", "probe", "rollback"},
                                kPutBack},
                      // The rollback's own text stays out of the apply's text.
                      GuardCase{"FailedPutBackPointsToRestoreAll",
                                "tcp_congestion_bbr",
                                std::nullopt,
                                {true, false, false},
                                "could not write the registry value",
                                {"probe", "apply", "probe", "sleep 500", "probe", "rollback"},
                                kPutBackFailed},
                      // Whatever the network does afterwards: no probe follows the apply.
                      GuardCase{"DownBeforeLeavesTheApplyStanding",
                                "network_latency",
                                std::nullopt,
                                {false, false, false},
                                std::nullopt,
                                {"probe", "apply"},
                                std::nullopt},
                      GuardCase{"FailedApplyKeepsItsOwnText",
                                "network_latency",
                                "no active network adapter",
                                {true, false, false},
                                std::nullopt,
                                {"probe", "apply"},
                                "no active network adapter"},
                      GuardCase{"OtherTweaksAreNeverProbed",
                                "privacy_dns",
                                std::nullopt,
                                {},
                                std::nullopt,
                                {"apply"},
                                std::nullopt},
                      // Tweak ids compare byte for byte.
                      GuardCase{"IdsCompareExactly",
                                "Network_Latency",
                                std::nullopt,
                                {},
                                std::nullopt,
                                {"apply"},
                                std::nullopt},
                      GuardCase{"OtherTweaksKeepTheirFailure",
                                "disable_core_parking",
                                "refused",
                                {},
                                std::nullopt,
                                {"apply"},
                                "refused"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(NetworkGuard, GuardsExactlyTheTwoNetworkTweaks) {
  EXPECT_TRUE(is_network_guarded("network_latency"));
  EXPECT_TRUE(is_network_guarded("tcp_congestion_bbr"));
  // Exact matches only: the empty id, a trailing space and capitals are not guarded.
  for (const char* id :
       {"privacy_dns", "turbo_gaming", "", "network_latency ", "TCP_CONGESTION_BBR"}) {
    EXPECT_FALSE(is_network_guarded(id)) << id;
  }
}

// The real probe against loopback endpoints standing in for the two targets.
enum class Endpoint { listening, refusing, unresolvable };

// What stands at each of the two targets, and whether network_reachable should answer true.
struct ReachCase {
  const char* name;
  Endpoint first;
  Endpoint second;
  bool reachable;
};

class NetworkReachableCase : public ::testing::TestWithParam<ReachCase> {};

TEST_P(NetworkReachableCase, TriesTheSecondTargetOnlyWhenTheFirstFails) {
  const ReachCase& c = GetParam();
  // Both listeners and the refused port exist in every case, so an unused listener can still show
  // it took no connection.
  LoopbackListener first_listener;
  LoopbackListener second_listener;
  RefusedPort refused;
  const auto target_for = [&](Endpoint endpoint, LoopbackListener& listener) -> std::string {
    switch (endpoint) {
      case Endpoint::listening: return listener.target();
      case Endpoint::refusing: return refused.target();
      // Without a port the target cannot be resolved, so the probe moves on to the second target
      // without connecting.
      case Endpoint::unresolvable: return "no port given";
    }
    // Reached only for a value outside the three listed, so the lambda never ends without
    // returning.
    return {};
  };

  const ProbeTargets targets{target_for(c.first, first_listener),
                             target_for(c.second, second_listener)};
  EXPECT_EQ(network_reachable(targets), c.reachable);

  // One connection where the probe stopped, none past it, none after the one that answered.
  const bool first_answers = c.first == Endpoint::listening;
  EXPECT_EQ(first_listener.take_connection_count(), first_answers ? 1 : 0);
  EXPECT_EQ(second_listener.take_connection_count(),
            !first_answers && c.second == Endpoint::listening ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkReachableCase,
    ::testing::Values(
        ReachCase{"FirstConnectsSecondNeverTried", Endpoint::listening, Endpoint::listening, true},
        ReachCase{"FirstRefusesSecondConnects", Endpoint::refusing, Endpoint::listening, true},
        ReachCase{"FirstUnresolvableSecondConnects", Endpoint::unresolvable, Endpoint::listening,
                  true},
        ReachCase{"SecondFailingDoesNotMatterWhenFirstConnects", Endpoint::listening,
                  Endpoint::refusing, true},
        ReachCase{"BothRefuse", Endpoint::refusing, Endpoint::refusing, false},
        ReachCase{"NeitherResolves", Endpoint::unresolvable, Endpoint::unresolvable, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The guard on the real probe: the network answered before and stopped answering once the
// "tweak" took the listener away.
TEST(NetworkGuard, PutsBackWhenTheRealProbeStopsConnecting) {
  // The listener sits in an optional so the apply can destroy it, closing its port between the
  // probe before and the probes after.
  std::optional<LoopbackListener> listener;
  listener.emplace();
  RefusedPort refused;
  const ProbeTargets targets{listener->target(), refused.target()};
  std::vector<milliseconds> pauses;
  bool rolled_back = false;

  const auto outcome = apply_with_network_guard(
      "tcp_congestion_bbr",
      [&]() -> TweakOutcome {
        // After the reset the first target no longer accepts and the second refuses, so both
        // probes after the apply fail.
        listener.reset();
        return Ok();
      },
      [&]() -> TweakOutcome {
        rolled_back = true;
        return Ok();
      },
      [&] { return network_reachable(targets); },
      [&](milliseconds pause) { pauses.push_back(pause); });

  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), kPutBack);
  EXPECT_TRUE(rolled_back);
  // One 500 ms pause between the two failed probes after the apply, then the rollback and
  // kPutBack.
  EXPECT_EQ(pauses, std::vector<milliseconds>{milliseconds(500)});
}

}  // namespace
}  // namespace zintrel
