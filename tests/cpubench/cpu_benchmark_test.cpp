// The CPU test and `cpu_benchmark`: the budget, the block rule, the score, the argument and the
// blocking-task pool it runs on.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "commands/command_harness.h"
#include "cpubench/cpu_benchmark.h"

namespace zintrel::testing {
namespace {

TEST(CpuBenchmark, BudgetIsTwelveHundredWithoutAValueElseClampedIntoRange) {
  const std::pair<std::optional<std::uint64_t>, std::int64_t> cases[] = {
      {std::nullopt, 1200}, {0, 300},     {100, 300},   {300, 300},         {301, 301},
      {3999, 3999},         {4000, 4000}, {5000, 4000}, {UINT64_MAX, 4000},
  };
  for (const auto& [asked, budget] : cases) {
    EXPECT_EQ(cpu_benchmark_budget(asked).count(), budget) << asked.value_or(0);
  }
}

TEST(CpuBenchmark, CountsWholeBlocksAndScoresPerMillisecond) {
  // The clock is read only after a block, so even no budget runs exactly one.
  EXPECT_EQ(cpu_spin_loop(std::chrono::milliseconds(0)).iterations, kCpuBlockIterations);
  const CpuSpinCount count = cpu_spin_loop(std::chrono::milliseconds(30));
  EXPECT_EQ(count.iterations % kCpuBlockIterations, 0u);
  EXPECT_GE(count.elapsed_ms, 30u);
  const CpuBenchmarkResult result = cpu_spin_benchmark(std::chrono::milliseconds(30));
  EXPECT_GE(result.duration_ms, 30u);
  EXPECT_GT(result.score, 0u);
  EXPECT_EQ(write_json(serialize_cpu_benchmark_result({12, 345}), JsonLayout::compact).value(),
            R"({"score":12,"duration_ms":345})");
}

class CpuBenchmarkCommandTest : public CommandTest {};

TEST_F(CpuBenchmarkCommandTest, RunsAtLeastTheClampedBudgetOnThePool) {
  // Five blocking threads, so the five runs overlap; one worker, which they must not hold.
  app().states().manage(std::make_shared<AsyncRuntime>(1, 5));
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"{}", 1200},
      {R"({"budgetMs":null})", 1200},
      {R"({"budgetMs":100})", 300},
      {R"({"budgetMs":301})", 301},
      {R"({"budgetMs":99999})", 4000},
  };
  std::vector<std::future<host::Reply>> replies;
  for (const auto& [args, budget] : cases) {
    replies.push_back(std::async(std::launch::async, [this, args = args] {
      return call_command(app(), "cpu_benchmark", args);
    }));
  }
  // The one worker still answers while all five measure: had they kept it, the audit log would
  // have waited behind them. Only the runs of 1200 ms and more are asked about, so that a loaded
  // machine answering late is not taken for a held worker.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(call("list_audit_log").success, true);
  for (std::size_t i = 0; i < replies.size(); ++i) {
    if (cases[i].second < 1200) continue;
    EXPECT_NE(replies[i].wait_for(std::chrono::milliseconds(0)), std::future_status::ready)
        << "answered before the audit log: " << cases[i].first;
  }
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const host::Reply reply = replies[i].get();
    ASSERT_TRUE(reply.success) << reply.json;
    const Json json = Json::parse(reply.json);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_GE(json["duration_ms"].get<std::uint64_t>(), cases[i].second) << cases[i].first;
    EXPECT_GT(json["score"].get<std::uint64_t>(), 0u);
  }
}

TEST_F(CpuBenchmarkCommandTest, ABudgetThatIsNoUnsignedIntegerIsRefusedBeforeRunning) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"budgetMs":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"budgetMs":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"budgetMs":"1200"})", "invalid type: string \"1200\", expected u64"},
      {R"({"budgetMs":true})", "invalid type: boolean `true`, expected u64"},
  };
  for (const auto& [args, cause] : cases) {
    EXPECT_EQ(call("cpu_benchmark", args),
              failure(std::string("invalid args `budgetMs` for command `cpu_benchmark`: ") + cause))
        << args;
  }
}

}  // namespace
}  // namespace zintrel::testing
