/*
 * Converts the repair records to and from JSON. Status words come from one table whose order
 * follows RepairStatus, so writing indexes it and reading returns the matching position. Each
 * deserializer opens an object reader with its expected keys, then pulls the required fields in
 * turn and stops at the first error, returning it unchanged. Local helpers narrow numbers: any
 * JSON number becomes a float, and only integers within the 32-bit signed range become an exit
 * code.
 */
#include "sysrepair/repair_records.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/json.h"

namespace zintrel {
namespace {

constexpr std::array<std::string_view, 5> kStatusWords = {"healthy", "repairable", "repaired",
                                                          "unrepairable", "completed"};

JsonResult<RepairStatus> status_of_word(const std::string& word, JsonPosition position) {
  for (std::size_t i = 0; i < kStatusWords.size(); ++i) {
    if (kStatusWords[i] == word) return static_cast<RepairStatus>(i);
  }
  // The error lists all five words in table order, each in backticks, e.g. "unknown variant
  // `fine`, expected one of `healthy`, `repairable`, ...".
  std::string text = "unknown variant `" + word + "`, expected one of ";
  for (std::size_t i = 0; i < kStatusWords.size(); ++i) {
    if (i > 0) text += ", ";
    text += "`" + std::string(kStatusWords[i]) + "`";
  }
  return Fail(JsonError{std::move(text), position});
}

JsonResult<float> json_float(const JsonValue& value) {
  switch (value.kind()) {
    // Integers of either sign are accepted as well as fractions, so a percent written as 50 reads
    // back as 50.0.
    case JsonKind::integer: return static_cast<float>(value.as_int());
    case JsonKind::unsigned_integer: return static_cast<float>(value.as_unsigned());
    case JsonKind::floating: return static_cast<float>(value.as_double());
    default: return Fail(json_invalid_type(value, "f32"));
  }
}

JsonResult<std::int32_t> json_i32(const JsonValue& value) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (value.kind() == JsonKind::integer) {
    // Signed values are only checked against the lower bound: -2147483649 is refused while
    // -2147483648 passes.
    if (value.as_int() < kMin) return Fail(json_invalid_value(value, "i32"));
    return static_cast<std::int32_t>(value.as_int());
  }
  if (value.kind() == JsonKind::unsigned_integer) {
    // An unsigned value must fit in int32: 2147483648 is refused, so exit codes from 0x80000000
    // only read back when written as negatives.
    if (value.as_unsigned() > static_cast<std::uint64_t>(kMax)) {
      return Fail(json_invalid_value(value, "i32"));
    }
    return static_cast<std::int32_t>(value.as_unsigned());
  }
  return Fail(json_invalid_type(value, "i32"));
}

JsonResult<StepOutcome> deserialize_step_outcome(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct StepOutcome", {"step", "exit_code", "tail"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto step = reader->required_string("step");
  if (!step.ok()) return Fail(std::move(step).error());
  auto exit_value = reader->required("exit_code");
  if (!exit_value.ok()) return Fail(std::move(exit_value).error());
  auto exit_code = json_i32(**exit_value);
  if (!exit_code.ok()) return Fail(std::move(exit_code).error());
  auto tail = reader->required_string("tail");
  if (!tail.ok()) return Fail(std::move(tail).error());
  return StepOutcome{std::move(*step), *exit_code, std::move(*tail)};
}

}  // namespace

std::string_view repair_status_word(RepairStatus status) {
  return kStatusWords[static_cast<std::size_t>(status)];
}

JsonResult<RepairStatus> deserialize_repair_status(const JsonValue& value) {
  if (value.kind() == JsonKind::string) return status_of_word(value.as_string(), value.position());
  // The object form must have exactly one member whose value is null; {"healthy": null} reads as
  // healthy, and an unknown word is reported at that key's position.
  if (value.kind() == JsonKind::object && value.members().size() == 1 &&
      value.members().front().value.is_null()) {
    const JsonMember& member = value.members().front();
    return status_of_word(member.key, member.key_position);
  }
  return Fail(json_invalid_type(value, "enum RepairStatus"));
}

Json serialize_repair_progress(const RepairProgress& progress) {
  Json out = Json::object();
  out["step"] = progress.step;
  out["step_index"] = progress.step_index;
  out["step_total"] = progress.step_total;
  out["percent"] = float_json(progress.percent);
  return out;
}

JsonResult<RepairProgress> deserialize_repair_progress(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct RepairProgress",
                                       {"step", "step_index", "step_total", "percent"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto step = reader->required_string("step");
  if (!step.ok()) return Fail(std::move(step).error());
  auto index = reader->required_u32("step_index");
  if (!index.ok()) return Fail(std::move(index).error());
  auto total = reader->required_u32("step_total");
  if (!total.ok()) return Fail(std::move(total).error());
  auto percent_value = reader->required("percent");
  if (!percent_value.ok()) return Fail(std::move(percent_value).error());
  auto percent = json_float(**percent_value);
  if (!percent.ok()) return Fail(std::move(percent).error());
  return RepairProgress{std::move(*step), *index, *total, *percent};
}

Json serialize_repair_outcome(const RepairOutcome& outcome) {
  Json steps = Json::array();
  for (const StepOutcome& step : outcome.steps) {
    Json out = Json::object();
    out["step"] = step.step;
    out["exit_code"] = step.exit_code;
    out["tail"] = step.tail;
    steps.push_back(std::move(out));
  }
  Json out = Json::object();
  out["status"] = repair_status_word(outcome.status);
  out["steps"] = std::move(steps);
  return out;
}

JsonResult<RepairOutcome> deserialize_repair_outcome(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct RepairOutcome", {"status", "steps"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto status_value = reader->required("status");
  if (!status_value.ok()) return Fail(std::move(status_value).error());
  auto status = deserialize_repair_status(**status_value);
  if (!status.ok()) return Fail(std::move(status).error());
  auto steps_value = reader->required("steps");
  if (!steps_value.ok()) return Fail(std::move(steps_value).error());
  // One bad step item fails the whole outcome; the steps read before it are discarded.
  if ((*steps_value)->kind() != JsonKind::array) {
    return Fail(json_invalid_type(**steps_value, "a sequence"));
  }
  // The status is read before the steps, so when both are bad, the status error is the one
  // reported.
  RepairOutcome outcome{*status, {}};
  for (const JsonValue& item : (*steps_value)->items()) {
    auto step = deserialize_step_outcome(item);
    if (!step.ok()) return Fail(std::move(step).error());
    outcome.steps.push_back(std::move(*step));
  }
  return outcome;
}

}  // namespace zintrel
