// CommandTest on the simulated PC: the PC's root folder and a change of one of its state areas.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "commands/command_harness.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::testing {

class SimCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    auto root = platform::sim::sim_root();
    ASSERT_TRUE(root.ok()) << root.error();
    root_ = *root;
  }

  // Changes the state area `area` (for instance platform::sim::kSystemInfoState) in place.
  void change_state(const char* area, const std::function<void(Json&)>& change) {
    ASSERT_TRUE(platform::sim::update_state(root_, area, [&](Json& state) {
                  change(state);
                  return Ok();
                }).ok());
  }

  std::filesystem::path root_;
};

}  // namespace zintrel::testing
