// The command layer's own cost. A synchronous command through the dispatcher (building the call
// and its reply handle, the name lookup, the fault boundary, answering) beside calling its
// implementation and serialising the same reply directly: the target is at most 1.5 times.
// An asynchronous command's round trip through the dispatcher and a runtime worker beside a
// bare post-and-wait on the same runtime: the target is at most 2 times.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "commands/async_runtime.h"
#include "commands/cleanup_commands.h"
#include "commands/invoke_command.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"
#include "host/reply_handle.h"

namespace {

using namespace zintrel;

// An application with no data folder: neither command measured here touches one.
class BenchApp final : public host::AppHandle, private host::PathResolver {
 public:
  BenchApp() { states_.manage(std::make_shared<AsyncRuntime>()); }
  const host::PathResolver& path() const override { return *this; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }
  void emit(std::string_view, std::string) override {}
  AsyncRuntime& runtime() { return *states_.get<AsyncRuntime>(); }

 private:
  Result<std::filesystem::path> app_data_dir() const override { return Fail("unknown path"); }
  host::ManagedStates states_;
  host::AppContext context_;
};

BenchApp& bench_app() {
  static BenchApp app;
  return app;
}

// One answer handed from a worker to the waiting thread.
class Mailbox {
 public:
  void put(std::string text) {
    {
      std::lock_guard lock(mutex_);
      text_ = std::move(text);
      full_ = true;
    }
    changed_.notify_one();
  }
  std::string take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return full_; });
    full_ = false;
    return std::move(text_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool full_ = false;
  std::string text_;
};

void BM_ListCleanupTargetsDirect(benchmark::State& state) {
  for (auto _ : state) {
    Result<std::string> reply = cleanup_targets_reply();
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_ListCleanupTargetsDirect);

void BM_ListCleanupTargetsThroughDispatcher(benchmark::State& state) {
  BenchApp& app = bench_app();
  std::string answer;
  for (auto _ : state) {
    invoke_command(app, "list_cleanup_targets", JsonValue(), "main",
                   [&](host::Reply reply) { answer = std::move(reply.json); });
    benchmark::DoNotOptimize(answer);
  }
  if (answer.empty() || answer.front() != '[') state.SkipWithError("unexpected reply");
}
BENCHMARK(BM_ListCleanupTargetsThroughDispatcher);

void BM_BarePostAndWait(benchmark::State& state) {
  AsyncRuntime& runtime = bench_app().runtime();
  Mailbox mailbox;
  for (auto _ : state) {
    runtime.spawn([&] { mailbox.put("null"); });
    std::string answer = mailbox.take();
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_BarePostAndWait)->UseRealTime();

void BM_AsyncCommandRoundTrip(benchmark::State& state) {
  BenchApp& app = bench_app();
  Mailbox mailbox;
  std::string answer;
  for (auto _ : state) {
    invoke_command(app, "scan_relevant_ids", JsonValue(), "main",
                   [&](host::Reply reply) { mailbox.put(std::move(reply.json)); });
    answer = mailbox.take();
    benchmark::DoNotOptimize(answer);
  }
  if (answer.empty() || answer.front() != '[') state.SkipWithError("unexpected reply");
}
BENCHMARK(BM_AsyncCommandRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
