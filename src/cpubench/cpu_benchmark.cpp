/*
 * Measures integer throughput by running a fixed mixing workload in blocks of kCpuBlockIterations
 * until a time budget has passed on the steady clock, then dividing the iteration count by the
 * measured milliseconds. cpu_benchmark_budget turns an optional request into a bounded budget,
 * cpu_spin_loop counts the iterations, cpu_spin_benchmark scores them, and
 * serialize_cpu_benchmark_result writes the score and duration as JSON; nothing is kept between
 * calls.
 */
#include "cpubench/cpu_benchmark.h"

#include <algorithm>

#include "common/json.h"

namespace zintrel {
namespace {

using Clock = std::chrono::steady_clock;

// Makes the compiler treat the value as used, so the loop that produced it is really computed.
inline void keep_value(std::uint64_t value) {
#if defined(__GNUC__)
  // An empty asm statement that takes the value in a register and declares a memory clobber, so
  // the optimizer must compute x.
  asm volatile("" : : "r"(value) : "memory");
#else
  // Without GCC-style asm, a read through a volatile pointer forces the value to be loaded.
  static_cast<void>(*static_cast<volatile std::uint64_t*>(&value));
#endif
}

std::uint64_t whole_ms_since(Clock::time_point start) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // The floor of 1 keeps the score's division from dividing by zero, since a run under one whole
  // millisecond truncates to 0.
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(elapsed.count()));
}

}  // namespace

std::chrono::milliseconds cpu_benchmark_budget(std::optional<std::uint64_t> budget_ms) {
  if (!budget_ms) return kDefaultCpuBudget;
  const auto low = static_cast<std::uint64_t>(kMinCpuBudget.count());
  const auto high = static_cast<std::uint64_t>(kMaxCpuBudget.count());
  // Example: 50 becomes 300, 9000 becomes 4000, and 2000 stays 2000.
  return std::chrono::milliseconds(std::clamp(*budget_ms, low, high));
}

CpuSpinCount cpu_spin_loop(std::chrono::milliseconds budget) {
  const Clock::time_point start = Clock::now();
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  std::uint64_t iterations = 0;
  // The do-while runs at least one block even with a zero budget.
  do {
    for (std::uint64_t i = 0; i < kCpuBlockIterations; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      x = x * 0x2545F4914F6CDD1Dull + 1;
    }
    iterations += kCpuBlockIterations;
  } while (Clock::now() - start < budget);
  keep_value(x);
  return {iterations, whole_ms_since(start)};
}

CpuBenchmarkResult cpu_spin_benchmark(std::chrono::milliseconds budget) {
  const CpuSpinCount count = cpu_spin_loop(budget);
  // Integer division drops the remainder: 10,240,000 iterations (2500 blocks) in 1,201 ms score
  // 8526.
  return {count.iterations / count.elapsed_ms, count.elapsed_ms};
}

Json serialize_cpu_benchmark_result(const CpuBenchmarkResult& result) {
  Json json = Json::object();
  json["score"] = result.score;
  json["duration_ms"] = result.duration_ms;
  return json;
}

}  // namespace zintrel
