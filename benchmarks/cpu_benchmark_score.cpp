// The CPU benchmark's score as the page gets it: `cpu_benchmark` through the dispatcher, its
// measurement on the blocking-task pool, beside the same loop run directly on this thread for as
// long. The dispatcher and the pool must not cost the workload: the ratio of the two scores is
// to lie between 0.9 and 1.1. One run of each; prints both and the ratio, and exits 1 outside.
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "commands/async_runtime.h"
#include "commands/invoke_command.h"
#include "common/json_read.h"
#include "cpubench/cpu_benchmark.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"

namespace {

using namespace zintrel;

constexpr std::uint64_t kBudgetMs = 1200;

// An application with no data folder: the CPU benchmark keeps nothing.
class BenchApp final : public host::AppHandle, private host::PathResolver {
 public:
  BenchApp() { states_.manage(std::make_shared<AsyncRuntime>()); }
  ~BenchApp() override { states_.manage(std::shared_ptr<AsyncRuntime>()); }
  const host::PathResolver& path() const override { return *this; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }
  void emit(std::string_view, std::string) override {}

 private:
  Result<std::filesystem::path> app_data_dir() const override { return Fail("unknown path"); }
  host::ManagedStates states_;
  host::AppContext context_;
};

}  // namespace

int main() {
  BenchApp app;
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
