// One cycle of the game-session watcher over 300 processes of the simulated PC, beside the 300
// bare final-path lookups of their executables that such a cycle cannot do without: the target
// is at most 2 times. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_app.h"
#include "common/utf.h"
#include "game_sessions/game_list.h"
#include "game_sessions/game_session_watcher.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"
#include "ratio_reporter.h"

namespace {

using namespace zintrel;

constexpr double kTarget = 2.0;
constexpr int kProcesses = 300;

std::filesystem::path g_root;

std::string game_path(int i) { return "C:\\Games\\Game" + std::to_string(i) + ".exe"; }

// 300 running games on the PC; the list holds one that does not run, so detection is on and
// every cycle looks at all of them without starting a session.
bool set_up_pc(const std::filesystem::path& data_dir) {
  auto root = platform::sim::sim_root();
  if (!root.ok()) return false;
  (void)platform::create_directories(*root / "Games");
  Json table = platform::sim::default_system_info_state();
  table["processes"] = Json::array();
  for (int i = 0; i < kProcesses; ++i) {
    const std::filesystem::path file = *root / "Games" / ("Game" + std::to_string(i) + ".exe");
    if (!platform::write_file(file, "MZ").ok()) return false;
    table["processes"].push_back({{"id", 10'000 + i},
                                  {"name", "game.exe"},
                                  {"working_set_bytes", 1 << 20},
                                  {"image_path", game_path(i)},
                                  {"start_time", 1'700'000'000}});
  }
  if (!platform::sim::update_state(platform::sim::kSystemInfoState, [&](Json& state) {
         state = table;
         return Ok();
       }).ok()) {
    return false;
  }
  return game_sessions::save_game_sessions(data_dir, {true, {{R"(C:\Games\Absent.exe)", "Absent"}}})
      .ok();
}

void BM_BareFinalPathLookups(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kProcesses; ++i) {
      auto target = platform::resolve_windows_path(game_path(i));
      if (!target.ok()) state.SkipWithError("a lookup failed");
      benchmark::DoNotOptimize(target);
    }
  }
}
BENCHMARK(BM_BareFinalPathLookups)->UseRealTime();

void BM_WatcherCycle(benchmark::State& state) {
  bench::BenchApp app(g_root / "data");
  game_sessions::GameSessionWatcher watcher(
      app, {[](std::chrono::milliseconds) {}, [] { return std::chrono::steady_clock::now(); }});
  watcher.run_cycle();  // the recovery check, once per run
  for (auto _ : state) watcher.run_cycle();
  if (!std::holds_alternative<game_sessions::Idle>(watcher.state())) {
    state.SkipWithError("a session started");
  }
}
BENCHMARK(BM_WatcherCycle)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  g_root = std::filesystem::temp_directory_path() /
           ("zintrel-game-session-benchmark-" + std::to_string(platform::current_process_id()));
  std::filesystem::remove_all(g_root);
  platform::set_env("ZINTREL_SIM_ROOT", path_to_utf8(g_root / "pc"));
  if (!set_up_pc(g_root / "data")) {
    std::fprintf(stderr, "the simulated PC could not be set up\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.time("BM_BareFinalPathLookups/real_time");
  const double cycle = reporter.time("BM_WatcherCycle/real_time");
  if (bare > 0 && cycle > 0) {
    const double ratio = cycle / bare;
    std::printf("watcher cycle / bare final-path lookups: %.3f (target at most %.1f): %s\n", ratio,
                kTarget, ratio <= kTarget ? "met" : "NOT met");
  }
  benchmark::Shutdown();
  std::filesystem::remove_all(g_root);
  return 0;
}
