// What the overlay's figures cost. The trace reader's callback runs for every event of the
// session: counting one present (the filter, the lookup, the append and the trim under the
// store's lock) is to take at most twice a bare locked deque append-and-trim. Prints the ratio of
// the medians of five runs each, which a busy machine sways less than one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <mutex>

#include "fps/frame_time_store.h"
#include "ratio_reporter.h"

namespace {

using namespace zintrel;

constexpr double kCallbackTarget = 2.0;
constexpr std::int64_t kFrequency = 10'000'000;
// A game at 144 frames a second: five seconds of history are 720 stamps.
constexpr std::int64_t kFrameTicks = kFrequency / 144;
constexpr std::int64_t kHistoryTicks = 5 * kFrequency;

void BM_OnTraceEvent(benchmark::State& state) {
  FrameTimeStore store(kFrequency);
  platform::TraceEvent event{.provider = platform::kDxgiProvider,
                             .id = platform::kDxgiPresentEventId,
                             .process_id = 4242,
                             .timestamp = 0};
  // A full history first, so that every counted present trims one.
  for (; event.timestamp <= kHistoryTicks; event.timestamp += kFrameTicks) {
    on_trace_event(&event, store);
  }
  for (auto _ : state) {
    on_trace_event(&event, store);
    event.timestamp += kFrameTicks;
  }
}
BENCHMARK(BM_OnTraceEvent)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BareLockedDequeAppend(benchmark::State& state) {
  std::mutex mutex;
  std::deque<std::int64_t> stamps;
  std::int64_t t = 0;
  const auto append = [&] {
    std::lock_guard lock(mutex);
    stamps.push_back(t);
    while (t - stamps.front() > kHistoryTicks) stamps.pop_front();
  };
  for (; t <= kHistoryTicks; t += kFrameTicks) append();
  for (auto _ : state) {
    append();
    t += kFrameTicks;
  }
  benchmark::DoNotOptimize(stamps);
}
BENCHMARK(BM_BareLockedDequeAppend)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void print_ratio(const bench::RatioReporter& reporter, const char* what, const char* measured,
                 const char* baseline, double target) {
  const double over = reporter.time(baseline);
  const double seconds = reporter.time(measured);
  if (over <= 0 || seconds <= 0) return;
  const double ratio = seconds / over;
  std::printf("%s: %.3f (target at most %.1f): %s\n", what, ratio, target,
              ratio <= target ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "on_trace_event per event / bare locked deque append-and-trim",
              "BM_OnTraceEvent/repeats:5/real_time_median",
              "BM_BareLockedDequeAppend/repeats:5/real_time_median", kCallbackTarget);
  benchmark::Shutdown();
  return 0;
}
