/*
 * Turns health reports into stored snapshots, writes and reads them as JSON, keeps them as lines
 * of a history file, and compares two snapshots category by category and factor by factor. Reading
 * goes from read_health_snapshot through read_list down to the category and factor readers, and
 * the first bad field fails the whole snapshot. The comparison matches entries by id, records
 * score changes with the factor earnings that moved, flags entries found on one side only, and
 * orders changes by absolute size. Listing and appending find the file through health_history_path
 * and leave line handling to the measurement history helpers.
 */
#include "health/health_history.h"

#include <algorithm>
#include <cstdlib>

#include "common/json.h"
#include "paths/measurement_history.h"

namespace zintrel {
namespace {

// Reads each element with `read` and stops at the first element that fails, returning its error
// and discarding the items read so far; a non-array fails with a type error, and an empty array
// gives an empty vector.
template <class T>
JsonResult<std::vector<T>> read_list(const JsonValue& value,
                                     JsonResult<T> (*read)(const JsonValue& value)) {
  if (value.kind() != JsonKind::array) return Fail(json_invalid_type(value, "a sequence"));
  std::vector<T> items;
  for (const JsonValue& item : value.items()) {
    JsonResult<T> record = read(item);
    if (!record.ok()) return Fail(std::move(record).error());
    items.push_back(std::move(*record));
  }
  return items;
}

JsonResult<SnapshotFactor> read_snapshot_factor(const JsonValue& value) {
  // The reader is opened with the four known keys, then each field is required in turn, so the
  // first missing or mistyped one ends the read.
  auto reader =
      JsonObjectReader::open(value, "struct SnapshotFactor", {"id", "earned", "max", "evidence"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto id = reader->required_string("id");
  if (!id.ok()) return Fail(std::move(id).error());
  auto earned = reader->required_u32("earned");
  if (!earned.ok()) return Fail(std::move(earned).error());
  auto max = reader->required_u32("max");
  if (!max.ok()) return Fail(std::move(max).error());
  auto evidence = reader->required_string("evidence");
  if (!evidence.ok()) return Fail(std::move(evidence).error());
  return SnapshotFactor{std::move(*id), *earned, *max, std::move(*evidence)};
}

JsonResult<SnapshotCategory> read_snapshot_category(const JsonValue& value) {
  auto reader =
      JsonObjectReader::open(value, "struct SnapshotCategory", {"id", "score", "factors"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto id = reader->required_string("id");
  if (!id.ok()) return Fail(std::move(id).error());
  auto score = reader->required_u32("score");
  if (!score.ok()) return Fail(std::move(score).error());
  auto factors_value = reader->required("factors");
  if (!factors_value.ok()) return Fail(std::move(factors_value).error());
  // Factors go through read_list, so one bad factor fails the whole category.
  auto factors = read_list<SnapshotFactor>(**factors_value, read_snapshot_factor);
  if (!factors.ok()) return Fail(std::move(factors).error());
  return SnapshotCategory{std::move(*id), *score, std::move(*factors)};
}

// The difference as the signed 32-bit figure the comparison reports.
std::int32_t signed_delta(std::uint32_t after, std::uint32_t before) {
  // Both values are widened to 64 bits before subtracting, so a fall comes out negative: with
  // after 3 and before 10 the result is -7 instead of the unsigned wrap to 4294967289.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(after) -
                                   static_cast<std::int64_t>(before));
}

template <class T>
void sort_by_magnitude(std::vector<T>& items) {
  // stable_sort keeps entries of equal magnitude in input order, so a +5 listed before a -5 stays
  // before it; llabs works on the int32 delta promoted to long long.
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
    return std::llabs(a.delta) > std::llabs(b.delta);
  });
}

template <class T>
const T* find_by_id(const std::vector<T>& items, const std::string& id) {
  // Linear search that gives the first entry with the id, so when ids repeat, the later entries
  // are never matched.
  const auto it = std::find_if(items.begin(), items.end(), [&](const T& x) { return x.id == id; });
  return it == items.end() ? nullptr : &*it;
}

}  // namespace

std::vector<SnapshotCategory> snapshot_categories_from_report(const HealthReport& report) {
  std::vector<SnapshotCategory> categories;
  for (const ReportCategory& category : report.categories) {
    SnapshotCategory stored{category.id, category.score, {}};
    for (const ReportFactor& factor : category.factors) {
      stored.factors.push_back({factor.id, factor.earned, factor.max, factor.evidence});
    }
    categories.push_back(std::move(stored));
  }
  return categories;
}

Json serialize_health_snapshot(const HealthSnapshot& snapshot) {
  Json categories = Json::array();
  for (const SnapshotCategory& category : snapshot.categories) {
    Json factors = Json::array();
    for (const SnapshotFactor& factor : category.factors) {
      Json json = Json::object();
      json["id"] = factor.id;
      json["earned"] = factor.earned;
      json["max"] = factor.max;
      json["evidence"] = factor.evidence;
      factors.push_back(std::move(json));
    }
    Json json = Json::object();
    json["id"] = category.id;
    json["score"] = category.score;
    json["factors"] = std::move(factors);
    categories.push_back(std::move(json));
  }
  Json json = Json::object();
  json["ts"] = snapshot.ts;
  json["overall"] = snapshot.overall;
  json["categories"] = std::move(categories);
  return json;
}

JsonResult<HealthSnapshot> read_health_snapshot(const JsonValue& value) {
  auto reader =
      JsonObjectReader::open(value, "struct HealthSnapshot", {"ts", "overall", "categories"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  // ts is read as 64 bits and overall as 32, matching the struct's field widths.
  auto ts = reader->required_u64("ts");
  if (!ts.ok()) return Fail(std::move(ts).error());
  auto overall = reader->required_u32("overall");
  if (!overall.ok()) return Fail(std::move(overall).error());
  auto categories_value = reader->required("categories");
  if (!categories_value.ok()) return Fail(std::move(categories_value).error());
  auto categories = read_list<SnapshotCategory>(**categories_value, read_snapshot_category);
  if (!categories.ok()) return Fail(std::move(categories).error());
  return HealthSnapshot{*ts, *overall, std::move(*categories)};
}

HealthComparison compare_health_snapshots(const HealthSnapshot& previous,
                                          const HealthSnapshot& current) {
  HealthComparison comparison;
  comparison.previous_ts = previous.ts;
  comparison.previous_overall = previous.overall;
  comparison.delta = signed_delta(current.overall, previous.overall);
  // With 4 current categories, a category that moved by -8 contributes -2.0 to the overall figure;
  // the 1.0 only keeps the expression defined, because with no categories the loop below never
  // runs.
  const double divisor =
      current.categories.empty() ? 1.0 : static_cast<double>(current.categories.size());

  for (const SnapshotCategory& now : current.categories) {
    const SnapshotCategory* before = find_by_id(previous.categories, now.id);
    // A category new in the current snapshot only sets the flag; it has no earlier score, so no
    // change is recorded for it.
    if (before == nullptr) {
      comparison.structural_change = true;
      continue;
    }
    // When a category's score is unchanged its factors are not compared, so factor moves inside it
    // are not reported and new factors there do not set the flag.
    if (before->score == now.score) continue;
    CategoryChange change{
        now.id, before->score, now.score, signed_delta(now.score, before->score), 0, {}};
    change.overall_contribution = static_cast<double>(change.delta) / divisor;
    for (const SnapshotFactor& factor : now.factors) {
      const SnapshotFactor* earlier = find_by_id(before->factors, factor.id);
      // Only current factors are looked up, so a factor present only in the previous snapshot does
      // not set the flag.
      if (earlier == nullptr) {
        comparison.structural_change = true;
        continue;
      }
      // A factor whose earned value stayed the same is not a reason, even if its evidence text
      // changed.
      if (earlier->earned == factor.earned) continue;
      change.reasons.push_back({factor.id, signed_delta(factor.earned, earlier->earned),
                                earlier->evidence, factor.evidence});
    }
    sort_by_magnitude(change.reasons);
    comparison.categories.push_back(std::move(change));
  }
  // A second pass catches categories dropped from the current snapshot, which the first loop
  // cannot see.
  for (const SnapshotCategory& earlier : previous.categories) {
    if (find_by_id(current.categories, earlier.id) == nullptr) comparison.structural_change = true;
  }
  sort_by_magnitude(comparison.categories);
  return comparison;
}

Json serialize_health_comparison(const HealthComparison& comparison) {
  Json categories = Json::array();
  for (const CategoryChange& change : comparison.categories) {
    Json reasons = Json::array();
    for (const FactorChange& reason : change.reasons) {
      Json json = Json::object();
      json["id"] = reason.id;
      json["delta"] = reason.delta;
      json["evidenceBefore"] = reason.evidence_before;
      json["evidenceAfter"] = reason.evidence_after;
      reasons.push_back(std::move(json));
    }
    Json json = Json::object();
    json["id"] = change.id;
    json["before"] = change.before;
    json["after"] = change.after;
    json["delta"] = change.delta;
    json["overallContribution"] = change.overall_contribution;
    json["reasons"] = std::move(reasons);
    categories.push_back(std::move(json));
  }
  Json json = Json::object();
  json["previousTs"] = comparison.previous_ts;
  json["previousOverall"] = comparison.previous_overall;
  json["delta"] = comparison.delta;
  json["categories"] = std::move(categories);
  json["structuralChange"] = comparison.structural_change;
  return json;
}

Result<std::filesystem::path> health_history_path(const host::AppHandle& app) {
  return measurement_history_path(app, kHealthHistoryFileName);
}

// Any failure, whether there is no path or no readable file, gives an empty list, which
// record_health_measurement treats as having no earlier snapshot.
std::vector<HealthSnapshot> list_health_history(const host::AppHandle& app) {
  Result<std::filesystem::path> path = health_history_path(app);
  if (!path.ok()) return {};
  const std::optional<std::string> text = read_measurement_file(*path);
  if (!text) return {};
  return newest_measurements<HealthSnapshot>(*text, kHealthHistoryKeep, read_health_snapshot);
}

Status append_health_history(const host::AppHandle& app, const HealthSnapshot& snapshot) {
  Result<std::filesystem::path> path = health_history_path(app);
  if (!path.ok()) return Fail(std::move(path).error());
  // The compact layout keeps the snapshot on one line, as the one-snapshot-per-line file requires.
  Result<std::string> line = write_json(serialize_health_snapshot(snapshot), JsonLayout::compact);
  if (!line.ok()) return Fail(std::move(line).error());
  return append_measurement_line(*path, *line);
}

}  // namespace zintrel
