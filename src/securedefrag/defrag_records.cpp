/*
 * Converts defrag progress and outcome records to and from JSON, and extracts a percentage from a
 * line of tool output. The phase is written as "analyze" or "optimize", and a missing percent is
 * written as null. Each deserializer opens the object through JsonObjectReader with its key list,
 * reads the fields in a fixed order, and returns the first error unchanged.
 */
#include "securedefrag/defrag_records.h"

#include <charconv>

#include "common/json.h"

namespace zintrel {
namespace {

JsonResult<DefragPhase> deserialize_defrag_phase(const JsonValue& value) {
  auto word = json_string(value, "variant identifier");
  if (!word.ok()) return Fail(std::move(word).error());
  if (*word == "analyze") return DefragPhase::analyze;
  if (*word == "optimize") return DefragPhase::optimize;
  // The error carries the phase value's position in the source JSON.
  return Fail(JsonError{"unknown variant `" + *word + "`, expected `analyze` or `optimize`",
                        value.position()});
}

}  // namespace

std::string_view serialize_defrag_phase(DefragPhase phase) {
  // Any phase other than analyze is written as "optimize".
  return phase == DefragPhase::analyze ? "analyze" : "optimize";
}

Json serialize_defrag_progress(const DefragProgress& progress) {
  Json out = Json::object();
  out["phase"] = serialize_defrag_phase(progress.phase);
  out["drive"] = progress.drive;
  // A missing percent becomes JSON null, which optional_u32 reads back as absent.
  out["percent"] = progress.percent ? Json(*progress.percent) : Json();
  out["line"] = progress.line;
  out["done"] = progress.done;
  return out;
}

JsonResult<DefragProgress> deserialize_defrag_progress(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct DefragProgress",
                                       {"phase", "drive", "percent", "line", "done"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto phase_value = reader->required("phase");
  if (!phase_value.ok()) return Fail(std::move(phase_value).error());
  auto phase = deserialize_defrag_phase(**phase_value);
  if (!phase.ok()) return Fail(std::move(phase).error());
  auto drive = reader->required_string("drive");
  if (!drive.ok()) return Fail(std::move(drive).error());
  auto percent = reader->optional_u32("percent");
  if (!percent.ok()) return Fail(std::move(percent).error());
  auto line = reader->required_string("line");
  if (!line.ok()) return Fail(std::move(line).error());
  auto done = reader->required_bool("done");
  if (!done.ok()) return Fail(std::move(done).error());
  return DefragProgress{*phase, std::move(*drive), *percent, std::move(*line), *done};
}

Json serialize_defrag_outcome(const DefragOutcome& outcome) {
  Json out = Json::object();
  out["drive"] = outcome.drive;
  out["media_type"] = outcome.media_type;
  out["operation"] = outcome.operation;
  out["summary"] = outcome.summary;
  out["analysis"] = outcome.analysis;
  return out;
}

JsonResult<DefragOutcome> deserialize_defrag_outcome(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct DefragOutcome",
                                       {"drive", "media_type", "operation", "summary", "analysis"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  DefragOutcome outcome;
  // The four text fields share one loop through pointers into `outcome`; the first missing or
  // non-string field ends it with that error.
  for (auto [key, field] :
       {std::pair{"drive", &outcome.drive}, std::pair{"media_type", &outcome.media_type},
        std::pair{"operation", &outcome.operation}, std::pair{"summary", &outcome.summary}}) {
    auto text = reader->required_string(key);
    if (!text.ok()) return Fail(std::move(text).error());
    *field = std::move(*text);
  }
  auto analysis = reader->required("analysis");
  if (!analysis.ok()) return Fail(std::move(analysis).error());
  // "analysis" must be present and be a list of strings.
  auto lines = json_string_list(**analysis);
  if (!lines.ok()) return Fail(std::move(lines).error());
  outcome.analysis = std::move(*lines);
  return outcome;
}

std::optional<std::uint32_t> parse_defrag_percent(std::string_view line) {
  // Only the first '%' is examined: "50% of 10%" gives 50.
  const std::size_t sign = line.find('%');
  if (sign == std::string_view::npos) return std::nullopt;
  std::size_t start = sign;
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
  // No digit directly before the '%' gives nullopt, as for "% done" or "47 %".
  if (start == sign) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(line.data() + start, line.data() + sign, value);
  // from_chars fails on a digit run too large for uint32, and values above 100 are refused, so
  // "150%" gives nullopt; "007%" gives 7.
  if (error != std::errc() || end != line.data() + sign || value > 100) return std::nullopt;
  return value;
}

}  // namespace zintrel
