/*
 * Checks how a service's state is queried by name, both when the query fails and when it answers.
 * On Windows and under Wine the queries reach the real service manager. Elsewhere the fixture
 * points ZINTREL_SIM_ROOT at a fresh temporary directory, so each test reads a simulated PC of its
 * own.
 */
#include "platform/service_status.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "support/test_support.h"
#endif

namespace zintrel::testing {
namespace {

using platform::query_service_state;
using platform::ServiceQueryStep;

class ServiceStatusTest : public ::testing::Test {
#ifndef _WIN32
  TempDir dir_;
  // Members are built in declaration order, so dir_ already exists when its path is read here.
  ScopedEnv sim_root_{"ZINTREL_SIM_ROOT", dir_.path().string() + "/pc"};
#endif
};

TEST_F(ServiceStatusTest, UnknownServiceFailsWhenOpened) {
  auto state = query_service_state("ZintrelNoSuchService");
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error().step, ServiceQueryStep::open_service);
  // A nameless service fails at the open step, not later, with code 1060. The Windows Search test
  // below takes that same code to mean the service is not installed.
  EXPECT_EQ(state.error().error.code, 1060u) << state.error().error.text();
}

#ifdef _WIN32
// Wine's service manager knows a handful of its own services, and no Windows Search. The
// plug-and-play service is one it starts with every prefix.
TEST_F(ServiceStatusTest, ReadsTheStateOfAnInstalledService) {
  auto state = query_service_state("PlugPlay");
  // Only a failure to open the service skips; a failure at any later step still fails the test.
  if (!state.ok() && state.error().step == ServiceQueryStep::open_service) {
    GTEST_SKIP() << "this service manager has no PlugPlay service: " << state.error().error.text();
  }
  ASSERT_TRUE(state.ok()) << state.error().error.text();
  EXPECT_GE(*state, platform::kServiceStopped);
  EXPECT_LE(*state, platform::kServicePaused);
}

TEST_F(ServiceStatusTest, WindowsSearchAsThisMachineHasIt) {
  auto state = query_service_state("WSearch");
  if (!state.ok() && state.error().error.code == 1060) {
    GTEST_SKIP() << "Windows Search is not installed here (Wine has none)";
  }
  ASSERT_TRUE(state.ok()) << state.error().error.text();
  EXPECT_GE(*state, platform::kServiceStopped);
  EXPECT_LE(*state, platform::kServicePaused);
}
#else
TEST_F(ServiceStatusTest, ReadsTheSimulatedState) {
  auto state = query_service_state("WSearch");
  ASSERT_TRUE(state.ok()) << state.error().error.text();
  EXPECT_EQ(*state, platform::kServiceRunning);
}
#endif

}  // namespace
}  // namespace zintrel::testing
