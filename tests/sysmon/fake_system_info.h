// A system-information source whose figures a test sets, that records the trims asked of it and
// can fail at a chosen reading.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/system_info.h"

namespace zintrel::testing {

class FakeSystemInfo final : public platform::SystemInfo {
 public:
  std::vector<std::string> brands{"  Test CPU 3000  ", "  Test CPU 3000  "};
  double load_percent = 25;
  std::optional<std::uint64_t> cores = 1;
  platform::PhysicalMemory memory{8000, 5000};
  std::uint64_t ticks = 90'061'999;
  std::vector<platform::ListedProcess> processes;
  // Outcome of a trim per id; trimmed when not listed here.
  std::map<std::uint32_t, platform::TrimOutcome> trim_outcomes;
  // Memory in use changes by this with every process trimmed (negative: freed).
  std::int64_t used_change_per_trim = -100;
  // Thrown from the next processor-times reading when set.
  bool throw_on_times = false;

  std::vector<std::uint32_t> trimmed_ids() const {
    const std::scoped_lock lock(mutex_);
    return trim_calls_;
  }

  std::vector<std::string> processor_brands() override { return brands; }

  std::optional<platform::ProcessorTimes> processor_times() override {
    if (throw_on_times) throw std::runtime_error("processor counters broke");
    // Each reading covers 1000 units at the current load.
    times_.total += 1000;
    times_.idle += static_cast<std::uint64_t>(1000 * (100 - load_percent) / 100);
    return times_;
  }

  std::optional<std::uint64_t> physical_core_count() override { return cores; }
  platform::PhysicalMemory physical_memory() override { return memory; }
  std::uint64_t tick_count_ms() override { return ticks; }
  std::vector<platform::ListedProcess> list_processes() override { return processes; }

  platform::TrimOutcome empty_working_set(std::uint32_t id) override {
    {
      const std::scoped_lock lock(mutex_);
      trim_calls_.push_back(id);
    }
    const auto outcome = trim_outcomes.find(id);
    if (outcome != trim_outcomes.end()) return outcome->second;
    memory.available_bytes = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(memory.available_bytes) - used_change_per_trim);
    return platform::TrimOutcome::trimmed;
  }

  platform::ProcessorInfoAnswer cache_information(std::span<std::uint8_t>) override {
    return {false, 0};
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::uint32_t> trim_calls_;
  platform::ProcessorTimes times_;
};

}  // namespace zintrel::testing
