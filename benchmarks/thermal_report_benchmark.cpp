// One thermal reading through the dispatcher beside its two tools run bare one after the other
// (the ACPI zones' PowerShell query, then nvidia-smi's): the target is at most 1.2 times. Prints
// the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_app.h"
#include "commands/invoke_command.h"
#include "common/utf.h"
#include "host/reply_handle.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "ratio_reporter.h"
#include "system_tools/powershell.h"
#include "system_tools/tool_runner.h"
#include "thermal/thermal_report.h"

namespace {

using namespace zintrel;

constexpr double kTarget = 1.2;

void BM_BareTools(benchmark::State& state) {
  const std::vector<std::string> zones = powershell_arguments(kAcpiZonesScript);
  const std::vector<std::string> cards = {std::string(kGpuQueryArgument),
                                          std::string(kGpuFormatArgument)};
  for (auto _ : state) {
    auto cpu = system_tool_output("powershell", zones);
    auto gpu = system_tool_output("nvidia-smi", cards);
    if (!cpu.ok() || !gpu.ok()) state.SkipWithError("a tool could not run");
    benchmark::DoNotOptimize(cpu);
    benchmark::DoNotOptimize(gpu);
  }
}
BENCHMARK(BM_BareTools)->UseRealTime();

void BM_ThermalReport(benchmark::State& state) {
  static bench::BenchApp app;
  bench::Mailbox<host::Reply> mailbox;
  for (auto _ : state) {
    invoke_command(app, "thermal_report", JsonValue(), "main",
                   [&](host::Reply reply) { mailbox.put(std::move(reply)); });
    host::Reply reply = mailbox.take();
    if (!reply.success) state.SkipWithError("thermal_report failed");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_ThermalReport)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // A simulated PC of the benchmark's own, removed afterwards.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      ("zintrel-thermal-benchmark-" + std::to_string(platform::current_process_id()));
  std::filesystem::remove_all(root);
  platform::set_env("ZINTREL_SIM_ROOT", path_to_utf8(root));
#endif
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.seconds("BM_BareTools/real_time");
  const double report = reporter.seconds("BM_ThermalReport/real_time");
  if (bare > 0 && report > 0) {
    const double ratio = report / bare;
    std::printf("thermal_report / the two tools bare: %.3f (target at most %.1f): %s\n", ratio,
                kTarget, ratio <= kTarget ? "met" : "NOT met");
  }
  benchmark::Shutdown();
#ifndef _WIN32
  std::filesystem::remove_all(root);
#endif
  return 0;
}
