// Sets which processes run on the simulated PC, by image name, for the suites that ask whether a
// browser or another program runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json_write.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"

namespace zintrel::testing {

inline void set_running_processes(const std::filesystem::path& sim_root,
                                  const std::vector<std::string>& names) {
  Json processes = Json::array();
  std::uint32_t id = 100;
  for (const std::string& name : names) {
    processes.push_back(Json{{"id", id++}, {"name", name}, {"working_set_bytes", 1}});
  }
  const Status set =
      platform::sim::update_state(sim_root, platform::sim::kSystemInfoState, [&](Json& state) {
        if (!state.is_object()) state = platform::sim::default_system_info_state();
        state["processes"] = processes;
        return Ok();
      });
  ASSERT_TRUE(set.ok()) << set.error();
}

}  // namespace zintrel::testing
