/*
 * Turns the streamed text of a DISM or SFC run into progress percentages and a bounded tail of
 * other lines, then reads verdicts from that tail. StepOutput::read_all pulls delimited pieces
 * from a segment reader, decodes and trims each, and hands the non-empty ones to handle_line.
 * handle_line either publishes a parsed percentage or appends the line to the tail deque. After
 * the run, tail() joins the kept lines, and the classify functions match lower-cased phrases in
 * that text.
 */
#include "sysrepair/repair_output.h"

#include <algorithm>
#include <charconv>

#include "common/unicode_case.h"
#include "common/unicode_props.h"
#include "system_tools/tool_output.h"

namespace zintrel {
namespace {

bool contains(std::string_view text, std::string_view phrase) {
  return text.find(phrase) != std::string_view::npos;
}

std::string_view trim_line_ends(std::string_view text) {
  constexpr std::string_view kTrimmed = " \r\n\b";
  const std::size_t first = text.find_first_not_of(kTrimmed);
  // An all-blank piece yields an empty view, which read_all then drops.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

// A run of digits too long for a float: beyond the range it is huge (clamped to 100) when a
// non-zero digit stands before the point, else tiny (0).
float out_of_range_value(std::string_view run) {
  // Only the part before the first point counts: a huge run with zeros alone before the point
  // gives 0, and any non-zero whole digit gives 100.
  const std::string_view whole = run.substr(0, run.find('.'));
  return whole.find_first_not_of('0') != std::string_view::npos ? 100.0f : 0.0f;
}

}  // namespace

std::optional<float> parse_progress_percent(std::string_view line) {
  const std::size_t sign = line.rfind('%');
  if (sign == std::string_view::npos || sign == 0) return std::nullopt;
  std::size_t start = sign;
  // Walks left from the last '%' over digits, points and commas: in "Progress 12,5%" start stops
  // at the blank before "12,5".
  while (start > 0 && ((line[start - 1] >= '0' && line[start - 1] <= '9') ||
                       line[start - 1] == '.' || line[start - 1] == ',')) {
    --start;
  }
  if (start == sign) return std::nullopt;
  std::string run(line.substr(start, sign - start));
  std::replace(run.begin(), run.end(), ',', '.');
  float value = 0;
  const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
  // from_chars must consume the whole run, so "1.2.3" stops after "1.2" and is refused.
  if (end != run.data() + run.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return out_of_range_value(run);
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::optional<RepairStatus> classify_dism_output(std::string_view tail) {
  const std::string text = to_lower_full(tail);
  // Failure phrases are tested first, so a tail holding both a repaired line and a
  // could-not-repair line is unrepairable.
  if (contains(text, "could not be repaired") || contains(text, "could not repair") ||
      contains(text, "cannot be repaired")) {
    return RepairStatus::unrepairable;
  }
  if (contains(text, "the restore operation completed successfully") ||
      contains(text, "corruption was repaired")) {
    return RepairStatus::repaired;
  }
  if (contains(text, "no component store corruption detected")) return RepairStatus::healthy;
  if (contains(text, "the component store is repairable")) return RepairStatus::repairable;
  return std::nullopt;
}

RepairStatus classify_sfc_output(std::string_view tail, RepairStatus so_far) {
  const std::string text = to_lower_full(tail);
  if (contains(text, "unable to fix")) return RepairStatus::unrepairable;
  // When SFC repairs after DISM found the store repairable or repaired, that earlier status is
  // kept.
  if (contains(text, "successfully repaired") &&
      (so_far == RepairStatus::healthy || so_far == RepairStatus::completed)) {
    return RepairStatus::repaired;
  }
  return so_far;
}

SysStatus StepOutput::read_all(OutputSegmentReader& reader) {
  std::string segment;
  for (;;) {
    segment.clear();
    auto consumed = reader.read_output_segment(segment);
    if (!consumed.ok()) return Fail(std::move(consumed).error());
    // A read that consumes zero bytes marks the end of the stream.
    if (*consumed == 0) return {};
    const std::string text = decode_tool_output(segment);
    // The last piece, which no delimiter ended, is trimmed of any white space.
    const bool last = *consumed == segment.size();
    const std::string_view line = last ? trim_unicode_white_space(text) : trim_line_ends(text);
    if (!line.empty()) handle_line(line);
  }
}

void StepOutput::handle_line(std::string_view line) {
  if (const std::optional<float> percent = parse_progress_percent(line)) {
    publish_(std::clamp(*percent, 0.0f, 100.0f));
    return;
  }
  tail_.emplace_back(line);
  // Keeps at most kTailLines, dropping the oldest line once a forty-first arrives.
  if (tail_.size() > kTailLines) tail_.pop_front();
}

std::string StepOutput::tail() const {
  std::string joined;
  for (const std::string& line : tail_) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

}  // namespace zintrel
