// The suites' common ground: on Linux each test gets a simulated PC of its own, so that nothing
// touches the user's; on Windows the tests run against the machine itself (Wine's prefix).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "common/utf.h"
#ifndef _WIN32
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_sensors.h"
#endif
#include "support/test_support.h"
#include "system_tools/system_tool.h"

namespace zintrel {

class SystemToolsTest : public ::testing::Test {
 protected:
  // The system folder (`system`) or the Windows folder; fails the test when it cannot be had.
  static std::filesystem::path folder(bool system) {
    auto found = windows_directory(system);
    EXPECT_TRUE(found.ok()) << (found.ok() ? "" : found.error());
    return found.ok() ? *found : std::filesystem::path();
  }

  // Takes the simulated PC's nvidia-smi away (it has one in its system folder by default), for
  // the tests of where the runner looks for it. Windows' own is left as it is.
  void remove_simulated_nvidia_smi() {
#ifndef _WIN32
    ASSERT_TRUE(platform::sim::sim_root().ok());  // seeds the PC
    ASSERT_TRUE(platform::sim::update_state(platform::sim::kSensorsState, [](Json& state) {
                  state["nvidia_smi"]["location"] = "absent";
                  return Ok();
                }).ok());
#endif
  }

#ifndef _WIN32
  const std::filesystem::path& sim_root() const { return pc_.path(); }

 private:
  testing::TempDir pc_;
  testing::ScopedEnv root_env_{"ZINTREL_SIM_ROOT", path_to_utf8(pc_.path())};
#endif
};

}  // namespace zintrel
