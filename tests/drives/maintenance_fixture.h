// What the drive, defragmentation and repair suites share: on Linux a simulated PC whose drives
// and maintenance tools a test sets, the calls the tools received, the events the pages got, and
// the built program as the elevated instance.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_harness.h"
#include "elevation/launch_elevated.h"
#include "platform/files.h"
#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_tools.h"
#include "support/test_support.h"

namespace zintrel::testing {

// One volume of the simulated PC, as drives.json holds it.
inline Json volume(std::string mount_point, std::string kind, std::uint64_t total = 1000,
                   std::uint64_t free = 400, bool removable = false,
                   std::string health = "Healthy") {
  return Json{{"mount_point", std::move(mount_point)},
              {"kind", std::move(kind)},
              {"total_bytes", total},
              {"free_bytes", free},
              {"removable", removable},
              {"health", std::move(health)}};
}

// The error text of a result, or "<ok>".
template <class T>
std::string error_of(const Expected<T, std::string>& result) {
  return result.ok() ? "<ok>" : result.error();
}

class MaintenanceTest : public CommandTest {
 protected:
  std::filesystem::path sim_root() const {
    auto root = platform::sim::sim_root();
    EXPECT_TRUE(root.ok()) << (root.ok() ? "" : root.error());
    return root.ok() ? *root : std::filesystem::path();
  }

  void set_volumes(Json volumes) {
    set_state(platform::sim::kDrivesState, Json{{"volumes", std::move(volumes)}});
  }

  // Merges `patch` into the tools' settings ({"delay_ms": 0, "sfc": {"verdict": ...}}).
  void set_tools(const Json& patch) {
    auto current = platform::sim::read_state(sim_root(), platform::sim::kMaintenanceToolsState);
    ASSERT_TRUE(current.ok()) << current.error();
    current->merge_patch(patch);
    set_state(platform::sim::kMaintenanceToolsState, *current);
  }

  void set_state(std::string_view name, Json state) {
    const Status set = platform::sim::update_state(sim_root(), name, [&](Json& document) {
      document = state;
      return Ok();
    });
    ASSERT_TRUE(set.ok()) << set.error();
  }

  // Each call of a simulated tool so far, as "<tool> <argument> <argument> ...".
  std::vector<std::string> tool_calls() const {
    std::vector<std::string> calls;
    auto recorded = platform::sim::read_tool_calls(sim_root());
    EXPECT_TRUE(recorded.ok()) << recorded.error();
    if (!recorded.ok()) return calls;
    for (const auto& call : *recorded) {
      std::string entry = call.at("tool").get<std::string>();
      for (const auto& argument : call.at("arguments")) entry += " " + argument.get<std::string>();
      calls.push_back(std::move(entry));
    }
    return calls;
  }

  // The payloads of the events named `name`, oldest first, as sent.
  std::vector<std::string> event_texts(std::string_view name) {
    std::vector<std::string> payloads;
    for (const FakeApp::Event& event : app().events()) {
      if (event.name == name) payloads.push_back(event.payload_json);
    }
    return payloads;
  }
  // The same parsed, for reading their fields.
  std::vector<nlohmann::json> events(std::string_view name) {
    std::vector<nlohmann::json> payloads;
    for (const std::string& text : event_texts(name))
      payloads.push_back(nlohmann::json::parse(text));
    return payloads;
  }

  // A file in the data folder, the folder made first.
  void write_data_file(std::string_view name, const std::string& text) {
    ASSERT_TRUE(platform::create_directories(data_dir()).ok());
    write_text(data_dir() / name, text);
  }

  // Not elevated, with the built program started as the elevated instance.
  static ElevationAccess through_instance() {
    return {[] { return false; },
            [](const ElevatedAction& action) {
              return launch_elevated_action_of(sibling_program("zintrel"), action);
            }};
  }

  static ElevationAccess in_process() {
    return {[] { return true; },
            [](const ElevatedAction&) -> Status {
              ADD_FAILURE() << "nothing is launched when elevated";
              return Fail("launched");
            }};
  }

  bool data_file_exists(std::string_view name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(data_dir() / name));
  }
};

}  // namespace zintrel::testing
