// A stand-in for the running application, for code that takes the host's handle.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"

namespace zintrel::testing {

class FakeApp final : public host::AppHandle, private host::PathResolver {
 public:
  // With no folder, the resolver fails as the host does when Windows reports no known folder.
  explicit FakeApp(std::optional<std::filesystem::path> data_dir)
      : data_dir_(std::move(data_dir)) {}

  const host::PathResolver& path() const override { return *this; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(events_mutex_);
    events_.push_back({std::string(event), std::move(payload_json)});
  }

  struct Event {
    std::string name;
    std::string payload_json;
    friend bool operator==(const Event&, const Event&) = default;
  };
  // The events emitted so far, oldest first.
  std::vector<Event> events() const {
    std::lock_guard lock(events_mutex_);
    return events_;
  }

 private:
  Result<std::filesystem::path> app_data_dir() const override {
    if (!data_dir_) return Fail("unknown path");
    return *data_dir_;
  }

  std::optional<std::filesystem::path> data_dir_;
  host::ManagedStates states_;
  host::AppContext context_;
  mutable std::mutex events_mutex_;
  std::vector<Event> events_;
};

}  // namespace zintrel::testing
