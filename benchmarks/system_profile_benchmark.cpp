// A cached system profile through the dispatcher beside a bare `powercfg /getactivescheme`, the
// one tool run a cached request still makes: the target is at most 1.3 times. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_app.h"
#include "commands/invoke_command.h"
#include "common/utf.h"
#include "host/reply_handle.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "ratio_reporter.h"
#include "system_tools/tool_runner.h"
#include "systemprofile/system_profile.h"

namespace {

using namespace zintrel;

// The highest cached/bare ratio that counts as met: with a bare powercfg run of 20 ms, the cached
// request may take up to 26 ms.
constexpr double kTarget = 1.3;

bench::BenchApp& bench_app() {
  static bench::BenchApp app;
  // The lambda runs only on the first call, so the SystemProfileState is registered once and every
  // benchmark and iteration share one cached profile.
  static const bool profile_state = [] {
    app.manage(std::make_shared<SystemProfileState>());
    return true;
  }();
  (void)profile_state;
  return app;
}

using Mailbox = bench::Mailbox<host::Reply>;

// The callback puts the reply into the mailbox, and take hands it back to this caller.
host::Reply profile_once(Mailbox& mailbox) {
  invoke_command(bench_app(), "system_profile", JsonValue(), "main",
                 [&](host::Reply reply) { mailbox.put(std::move(reply)); });
  return mailbox.take();
}

void BM_BarePowercfg(benchmark::State& state) {
  for (auto _ : state) {
    auto output = system_tool_output("powercfg", {"/getactivescheme"});
    if (!output.ok() || output->exit_code != 0) state.SkipWithError("powercfg failed");
    benchmark::DoNotOptimize(output);
  }
}
// Real time is used because the work happens in a child process, whose time the benchmark thread's
// CPU time would not count.
BENCHMARK(BM_BarePowercfg)->UseRealTime();

void BM_CachedSystemProfile(benchmark::State& state) {
  Mailbox mailbox;
  // The first detection fills the cache outside the timed loop, so each timed iteration measures a
  // cached request.
  if (!profile_once(mailbox).success) state.SkipWithError("the first detection failed");
  for (auto _ : state) {
    host::Reply reply = profile_once(mailbox);
    if (!reply.success) state.SkipWithError("system_profile failed");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_CachedSystemProfile)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // A simulated PC of the benchmark's own, removed afterwards.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      ("zintrel-profile-benchmark-" + std::to_string(platform::current_process_id()));
  // Clears any folder left by an earlier process with the same id before the simulator is pointed
  // at it.
  std::filesystem::remove_all(root);
  platform::set_env("ZINTREL_SIM_ROOT", path_to_utf8(root));
#endif
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.seconds("BM_BarePowercfg/real_time");
  const double cached = reporter.seconds("BM_CachedSystemProfile/real_time");
  // A ratio is printed only when both times are positive, which also rules out dividing by zero.
  if (bare > 0 && cached > 0) {
    const double ratio = cached / bare;
    std::printf("cached system_profile / bare powercfg: %.3f (target at most %.1f): %s\n", ratio,
                kTarget, ratio <= kTarget ? "met" : "NOT met");
  }
  benchmark::Shutdown();
#ifndef _WIN32
  // Runs after Shutdown, so no benchmark still uses the simulated PC when it is removed.
  std::filesystem::remove_all(root);
#endif
  return 0;
}
