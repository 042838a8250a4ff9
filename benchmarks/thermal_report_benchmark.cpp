// One thermal reading through the dispatcher beside its two tools run bare one after the other
// (the ACPI zones' PowerShell query, then nvidia-smi's): the target is at most 1.2 times. Prints
// the ratio of the medians of repetitions run interleaved, since both are dominated by starting
// processes, whose time follows the machine's load from one moment to the next.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_app.h"
#include "commands/invoke_command.h"
#include "host/reply_handle.h"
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
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=9";
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions, interleaved});  // flags given later win
  int count = static_cast<int>(args.size());
  return bench::run_benchmarks_with_ratio(
      count, args.data(), "zintrel-thermal-benchmark",
      {"BM_ThermalReport/real_time_median", "BM_BareTools/real_time_median",
       "thermal_report / the two tools bare (medians)", kTarget});
}
