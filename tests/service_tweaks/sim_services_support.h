// What the service tweak suites read and set on the simulated PC: the services and Explorer
// state files and the calls its tools recorded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/json_read.h"
#include "common/result.h"
#include "platform/files.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_tools.h"

namespace zintrel::testing {

inline std::filesystem::path sim_pc_root() {
  auto root = platform::sim::sim_root();
  EXPECT_TRUE(root.ok()) << root.error();
  return root.ok() ? *root : std::filesystem::path();
}

inline Json sim_state(std::string_view name) {
  auto state = platform::sim::read_state(name);
  EXPECT_TRUE(state.ok()) << state.error();
  return state.ok() ? *state : Json();
}

inline void change_sim_state(std::string_view name, const std::function<void(Json&)>& change) {
  auto changed = platform::sim::update_state(name, [&](Json& state) -> Status {
    change(state);
    return Ok();
  });
  ASSERT_TRUE(changed.ok()) << changed.error();
}

// Each call of `tool` so far as its arguments joined by blanks, oldest first.
inline std::vector<std::string> tool_calls(std::string_view tool) {
  std::vector<std::string> calls;
  auto recorded = platform::sim::read_tool_calls(sim_pc_root());
  EXPECT_TRUE(recorded.ok()) << recorded.error();
  if (!recorded.ok()) return calls;
  for (const Json& record : *recorded) {
    if (record.value("tool", "") != tool) continue;
    std::string call;
    for (const auto& argument : record["arguments"]) {
      if (!call.empty()) call += ' ';
      call += argument.get<std::string>();
    }
    calls.push_back(call);
  }
  return calls;
}

// Explorer is started without waiting for it; waits (up to 20 s) until `done` holds.
inline bool eventually(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace zintrel::testing
