// What the benchmark programs share: an application, with no data folder unless a program gives
// one, that runs the async runtime and whichever other states a program registers, and a
// one-slot mailbox that hands one answer from a worker to the waiting thread.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "commands/async_runtime.h"
#include "common/result.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"

namespace zintrel::bench {

class BenchApp final : public host::AppHandle, private host::PathResolver {
 public:
  // Without a data folder unless one is given.
  explicit BenchApp(std::optional<std::filesystem::path> data_dir = std::nullopt)
      : data_dir_(std::move(data_dir)) {
    states_.manage(std::make_shared<AsyncRuntime>());
  }
  // The runtime's workers stop before the other states go.
  ~BenchApp() override { states_.manage(std::shared_ptr<AsyncRuntime>()); }

  template <class State>
  void manage(std::shared_ptr<State> state) {
    states_.manage(std::move(state));
  }
  AsyncRuntime& runtime() { return *states_.get<AsyncRuntime>(); }

  const host::PathResolver& path() const override { return *this; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }
  void emit(std::string_view, std::string) override {}

 private:
  Result<std::filesystem::path> app_data_dir() const override {
    if (!data_dir_) return Fail("unknown path");
    return *data_dir_;
  }
  std::optional<std::filesystem::path> data_dir_;
  host::ManagedStates states_;
  host::AppContext context_;
};

template <class Value>
class Mailbox {
 public:
  void put(Value value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
      full_ = true;
    }
    changed_.notify_one();
  }
  // Waits for the next `put`, then empties the slot.
  Value take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return full_; });
    full_ = false;
    return std::move(value_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool full_ = false;
  Value value_{};
};

}  // namespace zintrel::bench
