// Reading what DISM and SFC print while they run: percentages become progress, every other line
// goes to the step's tail, and the tail decides the verdict.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/system_error.h"
#include "sysrepair/repair_records.h"
#include "system_tools/output_segments.h"

namespace zintrel {

// How many lines without a percentage a step keeps, the newest.
inline constexpr std::size_t kTailLines = 40;

// The number before the last "%" of a line: the run of digits, full stops and commas right
// before it, commas read as full stops ("12,5%" gives 12.5; of "10% ... 20%" only 20 counts).
// None when the line has no "%", when nothing of the run stands before the last one (an earlier
// one is not tried), or when the run does not read as a number ("." or "1.2.3").
std::optional<float> parse_progress_percent(std::string_view line);

// The verdict of a DISM step's tail, matched as lower-case phrases anywhere, first match wins:
// unrepairable ("could not be repaired", "could not repair", "cannot be repaired"), repaired
// ("the restore operation completed successfully", "corruption was repaired"), healthy ("no
// component store corruption detected"), repairable ("the component store is repairable").
std::optional<RepairStatus> classify_dism_output(std::string_view tail);

// An SFC step's tail: unrepairable for "unable to fix"; repaired for "successfully repaired"
// when the status so far is healthy or completed; otherwise the status so far.
RepairStatus classify_sfc_output(std::string_view tail, RepairStatus so_far);

// One step's output as it streams, cut into pieces at carriage returns, line feeds and
// backspaces (SFC redraws its percentage after backspaces, DISM its bar after carriage
// returns). Each piece is decoded (NUL bytes dropped, so UTF-16 reads as text; invalid UTF-8
// becomes U+FFFD) and trimmed of blanks, carriage returns, line feeds and backspaces; an empty
// one is dropped. A line with a percentage is published, clamped to 0..100, and never enters
// the tail; any other line does.
class StepOutput {
 public:
  using PublishPercent = std::function<void(float percent)>;
  explicit StepOutput(PublishPercent publish) : publish_(std::move(publish)) {}

  // Reads the output to its end. A read error is given back at once.
  [[nodiscard]] SysStatus read_all(OutputSegmentReader& reader);

  // The kept lines, oldest first, joined by line feeds.
  std::string tail() const;

 private:
  void handle_line(std::string_view line);

  PublishPercent publish_;
  std::deque<std::string> tail_;
};

// The delimiters StepOutput reads at.
inline constexpr char kStepOutputDelimiters[] = "\r\n\b";

}  // namespace zintrel
