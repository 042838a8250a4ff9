// The benchmark programs' console report, which also keeps each run's real time per iteration,
// and the main of a program that prints the ratios of pairs of its runs against their targets.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "common/utf.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace zintrel::bench {

// Keeps each run's real time per iteration (in the run's time unit) beside the console's
// report; with repetitions, also the aggregates ("<name>_median", ...).
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

// Which two runs a program compares: `measured` over `baseline` (benchmark names, as the report
// gives them, in one time unit), printed after `label` with the target it must stay within.
struct RatioTarget {
  const char* measured;
  const char* baseline;
  const char* label;
  double at_most;
};

// Runs the registered benchmarks and prints each target's ratio, in order. On Linux they run on
// a simulated PC of the program's own (`name` in the temporary folder), removed afterwards.
inline int run_benchmarks_with_ratios(int argc, char** argv, const char* name,
                                      std::initializer_list<RatioTarget> targets) {
#ifndef _WIN32
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      (std::string(name) + "-" + std::to_string(platform::current_process_id()));
  std::filesystem::remove_all(root);
  platform::set_env("ZINTREL_SIM_ROOT", path_to_utf8(root));
#else
  (void)name;
#endif
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const RatioTarget& target : targets) {
    const double baseline = reporter.time(target.baseline);
    const double measured = reporter.time(target.measured);
    if (baseline <= 0 || measured <= 0) continue;
    const double ratio = measured / baseline;
    std::printf("%s: %.3f (target at most %.1f): %s\n", target.label, ratio, target.at_most,
                ratio <= target.at_most ? "met" : "NOT met");
  }
  benchmark::Shutdown();
#ifndef _WIN32
  std::filesystem::remove_all(root);
#endif
  return 0;
}

// The same for one target.
inline int run_benchmarks_with_ratio(int argc, char** argv, const char* name,
                                     const RatioTarget& target) {
  return run_benchmarks_with_ratios(argc, argv, name, {target});
}

}  // namespace zintrel::bench
