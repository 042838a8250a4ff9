// The records of a system repair: a progress message per step and percentage, the outcome of
// each step, and the outcome of a whole job.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"

namespace zintrel {

// The summary of a job. A job starts as `completed`: it ran without a recognised verdict.
enum class RepairStatus { healthy, repairable, repaired, unrepairable, completed };

// The lower-case word: "healthy", ..., "completed".
std::string_view repair_status_word(RepairStatus status);
// The bare word, or an object with the word as its only key and null as the value. Any other
// word is refused, the fault listing the five.
JsonResult<RepairStatus> deserialize_repair_status(const JsonValue& value);

struct RepairProgress {
  std::string step;              // "quick", "scan", "restore", "sfc" or "cleanup"
  std::uint32_t step_index = 0;  // from 1
  std::uint32_t step_total = 0;  // the job's steps, also when it stops early
  float percent = 0;             // the step's own progress, 0 to 100
  friend bool operator==(const RepairProgress&, const RepairProgress&) = default;
};

// {step, step_index, step_total, percent}; a percent that is not finite is written as null.
Json serialize_repair_progress(const RepairProgress& progress);
JsonResult<RepairProgress> deserialize_repair_progress(const JsonValue& value);

struct StepOutcome {
  std::string step;
  std::int32_t exit_code = 0;  // codes from 0x80000000 read as negative
  std::string tail;  // the newest 40 lines without a percentage, oldest first, joined by "\n"
  friend bool operator==(const StepOutcome&, const StepOutcome&) = default;
};

struct RepairOutcome {
  RepairStatus status = RepairStatus::completed;
  std::vector<StepOutcome> steps;  // in the order they ran; skipped steps are absent
  friend bool operator==(const RepairOutcome&, const RepairOutcome&) = default;
};

// {status, steps: [{step, exit_code, tail}, ...]}.
Json serialize_repair_outcome(const RepairOutcome& outcome);
// Every key required, keys in any order, unknown keys ignored.
JsonResult<RepairOutcome> deserialize_repair_outcome(const JsonValue& value);

}  // namespace zintrel
