// What the overlay's figures cost, as two ratios of medians, which a busy machine sways less than
// one run. The trace reader's callback runs for every event of the session: counting one
// present (the filter, the lookup, the append and the trim under the store's lock) is to take at
// most twice a bare locked deque append-and-trim. And a snapshot, whose time is that of the
// thermal reading it runs, is to take at most 1.2 times that reading alone; both start processes,
// whose time follows the machine's load from one moment to the next, so their repetitions run
// interleaved.
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "fps/frame_time_store.h"
#include "hud/hud_snapshot.h"
#include "ratio_reporter.h"
#include "sysmon/sysmon_state.h"
#include "thermal/thermal_report.h"

namespace {

using namespace zintrel;

constexpr double kCallbackTarget = 2.0;
constexpr double kSnapshotTarget = 1.2;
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

void BM_HudSnapshot(benchmark::State& state) {
  static const std::shared_ptr<SysMonState> sysmon = new_sysmon_state();
  for (auto _ : state) {
    HudSnapshot snapshot = hud_snapshot(*sysmon);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_HudSnapshot)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ThermalReport(benchmark::State& state) {
  for (auto _ : state) {
    ThermalReport report = thermal_report();
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_ThermalReport)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleaved);  // flags given later win
  int count = static_cast<int>(args.size());
  return bench::run_benchmarks_with_ratios(
      count, args.data(), "zintrel-overlay-benchmark",
      {{"BM_OnTraceEvent/repeats:5/real_time_median",
        "BM_BareLockedDequeAppend/repeats:5/real_time_median",
        "on_trace_event per event / bare locked deque append-and-trim", kCallbackTarget},
       {"BM_HudSnapshot/repeats:9/real_time_median", "BM_ThermalReport/repeats:9/real_time_median",
        "hud_snapshot / thermal_report alone", kSnapshotTarget}});
}
