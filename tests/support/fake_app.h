// A stand-in for the running application, for code that takes the host's handle.
#pragma once

#include <filesystem>
#include <optional>

#include "host/app_host.h"

namespace zintrel::testing {

class FakeApp final : public host::AppHandle, private host::PathResolver {
 public:
  // With no folder, the resolver fails as the host does when Windows reports no known folder.
  explicit FakeApp(std::optional<std::filesystem::path> data_dir) : data_dir_(std::move(data_dir)) {}

  const host::PathResolver& path() const override { return *this; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }

 private:
  Result<std::filesystem::path> app_data_dir() const override {
    if (!data_dir_) return Fail("unknown path");
    return *data_dir_;
  }

  std::optional<std::filesystem::path> data_dir_;
  host::ManagedStates states_;
  host::AppContext context_;
};

}  // namespace zintrel::testing
