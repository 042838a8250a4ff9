// The CPU test: a fixed integer workload run in blocks until a time budget has passed, scored
// as iterations per millisecond. Keeps nothing; the baseline run and `cpu_benchmark` both use it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "common/json_write.h"

namespace zintrel {

struct CpuBenchmarkResult {
  std::uint64_t score = 0;        // iterations per millisecond, remainder dropped
  std::uint64_t duration_ms = 0;  // whole milliseconds measured, at least 1
  friend bool operator==(const CpuBenchmarkResult&, const CpuBenchmarkResult&) = default;
};

// The iterations of one block; the clock is read only between blocks.
inline constexpr std::uint64_t kCpuBlockIterations = 4096;
inline constexpr std::chrono::milliseconds kDefaultCpuBudget{1200};
inline constexpr std::chrono::milliseconds kMinCpuBudget{300};
inline constexpr std::chrono::milliseconds kMaxCpuBudget{4000};

// 1200 ms without a value; a value clamped into 300 to 4000 ms.
std::chrono::milliseconds cpu_benchmark_budget(std::optional<std::uint64_t> budget_ms);

// What the loop did: its iterations (a multiple of 4096, at least one block) and the whole
// milliseconds it took (at least 1).
struct CpuSpinCount {
  std::uint64_t iterations = 0;
  std::uint64_t elapsed_ms = 0;
};

// Runs blocks of the workload until at least `budget` has passed on the monotonic clock.
CpuSpinCount cpu_spin_loop(std::chrono::milliseconds budget);

// The loop scored: iterations divided by the milliseconds.
CpuBenchmarkResult cpu_spin_benchmark(std::chrono::milliseconds budget);

// {"score", "duration_ms"}, in order.
Json serialize_cpu_benchmark_result(const CpuBenchmarkResult& result);

}  // namespace zintrel
