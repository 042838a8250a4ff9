// The CPU benchmark's score as the page gets it: `cpu_benchmark` through the dispatcher, its
// measurement on the blocking-task pool, beside the same loop run directly on this thread for as
// long. The dispatcher and the pool must not cost the workload: the ratio of the two scores is
// to lie between 0.9 and 1.1. One run of each; prints both and the ratio, and exits 1 outside.
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "bench_app.h"
#include "commands/invoke_command.h"
#include "common/json_read.h"
#include "cpubench/cpu_benchmark.h"

namespace {

using namespace zintrel;

constexpr std::uint64_t kBudgetMs = 1200;

}  // namespace

int main() {
  bench::BenchApp app;  // the CPU benchmark keeps nothing
  std::promise<host::Reply> answered;
  const std::string args = R"({"budgetMs":)" + std::to_string(kBudgetMs) + "}";
  invoke_command(app, "cpu_benchmark", parse_json(args).value(), "main",
                 [&](host::Reply reply) { answered.set_value(std::move(reply)); });
  const host::Reply reply = answered.get_future().get();
  auto parsed = parse_json(reply.json);
  if (!reply.success || !parsed.ok() || parsed->kind() != JsonKind::object) {
    std::printf("cpu_benchmark failed: %s\n", reply.json.c_str());
    return 1;
  }
  std::uint64_t through_dispatcher = 0;
  for (const JsonMember& member : parsed->members()) {
    if (member.key == "score") through_dispatcher = member.value.as_unsigned();
  }

  const CpuBenchmarkResult direct = cpu_spin_benchmark(std::chrono::milliseconds(kBudgetMs));
  const double ratio = direct.score == 0 ? 0.0
                                         : static_cast<double>(through_dispatcher) /
                                               static_cast<double>(direct.score);
  std::printf("cpu_benchmark through the dispatcher: %llu iterations/ms\n",
              static_cast<unsigned long long>(through_dispatcher));
  std::printf("the same loop run directly:          %llu iterations/ms\n",
              static_cast<unsigned long long>(direct.score));
  std::printf("ratio %.3f (target 0.9 to 1.1)\n", ratio);
  return ratio >= 0.9 && ratio <= 1.1 ? 0 : 1;
}
