// The health history: one snapshot of each measurement, kept as a line of `health-history.jsonl`
// in the data folder, and the comparison of two snapshots that says what moved and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"
#include "health/health_report.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kHealthHistoryFileName[] = "health-history.jsonl";
// How many of the newest snapshots the reader keeps.
inline constexpr std::size_t kHealthHistoryKeep = 200;

// A factor as stored: no label.
struct SnapshotFactor {
  std::string id;
  std::uint32_t earned = 0;
  std::uint32_t max = 0;
  std::string evidence;
  friend bool operator==(const SnapshotFactor&, const SnapshotFactor&) = default;
};

struct SnapshotCategory {
  std::string id;
  std::uint32_t score = 0;
  std::vector<SnapshotFactor> factors;
  friend bool operator==(const SnapshotCategory&, const SnapshotCategory&) = default;
};

struct HealthSnapshot {
  std::uint64_t ts = 0;
  std::uint32_t overall = 0;
  std::vector<SnapshotCategory> categories;
  friend bool operator==(const HealthSnapshot&, const HealthSnapshot&) = default;
};

// The report's categories and factors, field by field, without the labels.
std::vector<SnapshotCategory> snapshot_categories_from_report(const HealthReport& report);

// {"ts", "overall", "categories": [{"id", "score", "factors": [{"id", "earned", "max",
// "evidence"}]}]}, in order.
Json serialize_health_snapshot(const HealthSnapshot& snapshot);
// Strict: every known key once with its type, numbers unsigned and within their width; unknown
// keys ignored.
JsonResult<HealthSnapshot> read_health_snapshot(const JsonValue& value);

struct FactorChange {
  std::string id;
  std::int32_t delta = 0;  // current earned minus previous
  std::string evidence_before;
  std::string evidence_after;
  friend bool operator==(const FactorChange&, const FactorChange&) = default;
};

struct CategoryChange {
  std::string id;
  std::uint32_t before = 0;
  std::uint32_t after = 0;
  std::int32_t delta = 0;
  double overall_contribution = 0;    // delta divided by the current snapshot's category count
  std::vector<FactorChange> reasons;  // by absolute delta, largest first, stable
  friend bool operator==(const CategoryChange&, const CategoryChange&) = default;
};

struct HealthComparison {
  std::uint64_t previous_ts = 0;
  std::uint32_t previous_overall = 0;
  std::int32_t delta = 0;
  std::vector<CategoryChange> categories;  // changed scores only, by absolute delta, stable
  // Categories missing from either side, or a factor new in a changed category.
  bool structural_change = false;
  friend bool operator==(const HealthComparison&, const HealthComparison&) = default;
};

// Matches categories and factors by exact id; never fails.
HealthComparison compare_health_snapshots(const HealthSnapshot& previous,
                                          const HealthSnapshot& current);

// {"previousTs", "previousOverall", "delta", "categories": [{"id", "before", "after", "delta",
// "overallContribution", "reasons": [{"id", "delta", "evidenceBefore", "evidenceAfter"}]}],
// "structuralChange"}, in order.
Json serialize_health_comparison(const HealthComparison& comparison);

// The history file's path, its folder created (measurement_history_path).
[[nodiscard]] Result<std::filesystem::path> health_history_path(const host::AppHandle& app);

// The newest 200 snapshots that parse, oldest first; every failure gives [].
std::vector<HealthSnapshot> list_health_history(const host::AppHandle& app);

// Appends the snapshot as one compact line; the text of health_history_path, or the system's
// text of opening or writing the file.
[[nodiscard]] Status append_health_history(const host::AppHandle& app,
                                           const HealthSnapshot& snapshot);

}  // namespace zintrel
