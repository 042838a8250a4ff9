// The command layer's own cost. A synchronous command through the dispatcher (building the call
// and its reply handle, the name lookup, the fault boundary, answering) beside calling its
// implementation and serialising the same reply directly: the target is at most 1.5 times.
// An asynchronous command's round trip through the dispatcher and a runtime worker beside a
// bare post-and-wait on the same runtime: the target is at most 2 times.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_app.h"
#include "commands/cleanup_commands.h"
#include "commands/invoke_command.h"
#include "host/reply_handle.h"

namespace {

using namespace zintrel;

// An application with no data folder: neither command measured here touches one.
bench::BenchApp& bench_app() {
  static bench::BenchApp app;
  return app;
}

using Mailbox = bench::Mailbox<std::string>;

void BM_ListCleanupTargetsDirect(benchmark::State& state) {
  for (auto _ : state) {
    Result<std::string> reply = cleanup_targets_reply();
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_ListCleanupTargetsDirect);

void BM_ListCleanupTargetsThroughDispatcher(benchmark::State& state) {
  bench::BenchApp& app = bench_app();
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
  bench::BenchApp& app = bench_app();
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
