// The records of a secure defragmentation: one progress record per line defrag prints, and the
// outcome of the whole run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"

namespace zintrel {

enum class DefragPhase {
  analyze,   // the analysis run of defrag
  optimize,  // the defragmentation or retrim run
};

// "analyze" or "optimize".
std::string_view serialize_defrag_phase(DefragPhase phase);

struct DefragProgress {
  DefragPhase phase = DefragPhase::analyze;
  std::string drive;                     // "C:"
  std::optional<std::uint32_t> percent;  // from the line; none when it holds no percentage
  std::string line;                      // trimmed; in the final record the summary line
  bool done = false;                     // true only in the final record
  friend bool operator==(const DefragProgress&, const DefragProgress&) = default;
};

// {phase, drive, percent (null when none), line, done}.
Json serialize_defrag_progress(const DefragProgress& progress);
// `percent` may be missing or null; the other keys are required; keys in any order, unknown
// keys ignored, a repeated key refused.
JsonResult<DefragProgress> deserialize_defrag_progress(const JsonValue& value);

struct DefragOutcome {
  std::string drive;
  std::string media_type;             // "HDD", "SSD" or "Unknown"
  std::string operation;              // "defrag" for an HDD, else "retrim"
  std::string summary;                // the optimize run's last line, or "Optimization complete."
  std::vector<std::string> analysis;  // the analysis run's lines, in order
  friend bool operator==(const DefragOutcome&, const DefragOutcome&) = default;
};

// {drive, media_type, operation, summary, analysis}.
Json serialize_defrag_outcome(const DefragOutcome& outcome);
// All five keys required.
JsonResult<DefragOutcome> deserialize_defrag_outcome(const JsonValue& value);

// The percentage of one defrag line: the ASCII digits right before its first "%" as a decimal
// number of at most 100 ("45% complete" gives 45, "007%" 7, "12.5%" 5). None when the line has
// no "%", when no digit stands right before the first one (later ones are not looked at), or
// when the number is above 100 or does not fit 32 bits.
std::optional<std::uint32_t> parse_defrag_percent(std::string_view line);

}  // namespace zintrel
