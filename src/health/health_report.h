// The health score: nine categories of 0 to 100 points, each made of factors that say how many
// points they earned and why, scored from one record of gathered inputs, and an overall score.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/json_write.h"

namespace zintrel {

// Everything the scoring reads, gathered once per measurement. Each optional starts unknown and
// stays so when its source fails.
struct HealthInputs {
  enum class DiskKind { hdd, ssd, nvme };
  enum class FormFactor { desktop, laptop, unknown };

  std::optional<double> installed_memory_gib;
  std::optional<DiskKind> system_disk;
  FormFactor form_factor = FormFactor::unknown;
  // "High performance", "Balanced", "Power saver" or "Ultimate performance"; none for another plan.
  std::optional<std::string> power_plan;
  std::optional<double> memory_in_use_percent;
  std::optional<double> free_space_percent;
  std::optional<double> uptime_days;
  std::uint64_t enabled_startup_apps = 0;
  std::unordered_set<std::string> tweaks_in_effect;
  std::optional<bool> defender_on;
  std::optional<bool> uac_on;
  std::optional<bool> smartscreen_on;
  std::optional<bool> system_restore_on;
};

// The profile's figures as the scoring takes them: bytes as GiB (2^30) in 64-bit floating point.
void set_profile_inputs(HealthInputs& inputs, std::optional<std::uint64_t> ram_total_bytes,
                        std::optional<HealthInputs::DiskKind> system_disk,
                        HealthInputs::FormFactor form_factor,
                        std::optional<std::string> power_plan);
// One sample's figures: memory in use unless the total is 0, free space of the system drive
// (total minus used, as whole numbers, never below 0) unless its total is 0, and the uptime.
// Each in 64-bit floating point, multiplied by 100 before dividing.
void set_stats_inputs(HealthInputs& inputs, std::uint64_t ram_used, std::uint64_t ram_total,
                      std::uint64_t disk_used, std::uint64_t disk_total, std::uint64_t uptime_secs);

struct ReportFactor {
  std::string id;
  std::string label;
  std::uint32_t earned = 0;
  std::uint32_t max = 0;
  std::string evidence;
  friend bool operator==(const ReportFactor&, const ReportFactor&) = default;
};

struct ReportCategory {
  std::string id;
  std::uint32_t score = 0;  // the sum of its factors' earned points
  std::vector<ReportFactor> factors;
  friend bool operator==(const ReportCategory&, const ReportCategory&) = default;
};

struct HealthReport {
  std::uint32_t overall = 0;  // the mean of the category scores, rounded to the nearest
  std::vector<ReportCategory> categories;
  friend bool operator==(const HealthReport&, const HealthReport&) = default;
};

// Scores the inputs; reads nothing else and cannot fail. The categories in their fixed order:
// performance, gaming, responsiveness, memory, storage, startup, maintenance, privacy, security.
HealthReport compute_health_report(const HealthInputs& inputs);

// A non-negative or negative value written with `decimals` digits after the point, rounded to the
// nearest from its exact binary value, an exact tie away from zero.
std::string rounded_decimal_text(double value, int decimals);

// {"overall", "categories": [{"id", "score", "factors": [{"id", "label", "earned", "max",
// "evidence"}]}]}, in order.
Json serialize_health_report(const HealthReport& report);

}  // namespace zintrel
