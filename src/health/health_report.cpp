#include "health/health_report.h"

#include <charconv>
#include <cmath>

#include "common/json.h"

namespace zintrel {
namespace {

constexpr std::string_view kDash = " \xE2\x80\x94 ";

std::string with_dash(std::string_view head, std::string_view tail) {
  std::string text(head);
  text.append(kDash).append(tail);
  return text;
}

struct Rated {
  std::uint32_t earned;
  std::string evidence;
};

class CategoryBuilder {
 public:
  explicit CategoryBuilder(std::string_view id) { category_.id = id; }

  CategoryBuilder& add(std::string_view id, std::string_view label, std::uint32_t max,
                       Rated rated) {
    category_.factors.push_back(
        {std::string(id), std::string(label), rated.earned, max, std::move(rated.evidence)});
    category_.score += rated.earned;
    return *this;
  }

  ReportCategory take() { return std::move(category_); }

 private:
  ReportCategory category_;
};

Rated tweak(const HealthInputs& inputs, std::string_view id, std::uint32_t max) {
  if (inputs.tweaks_in_effect.contains(std::string(id))) return {max, "applied"};
  return {0, "not applied"};
}

Rated power_plan(const HealthInputs& in) {
  if (!in.power_plan) return {15, with_dash("custom or unknown power plan", "unrated")};
  const std::string& name = *in.power_plan;
  if (name == "High performance" || name == "Ultimate performance") return {30, name};
  if (name == "Balanced") {
    if (in.form_factor == HealthInputs::FormFactor::laptop) {
      return {24, with_dash(name, "a fair choice on battery-powered hardware")};
    }
    return {18, with_dash(name, "High performance unlocks more on a desktop")};
  }
  if (name == "Power saver") return {5, with_dash(name, "actively limits performance")};
  return {15, with_dash("custom or unknown power plan", "unrated")};
}

std::string days(double value) { return rounded_decimal_text(value, 1); }
std::string whole(double value) { return rounded_decimal_text(value, 0); }

Rated recent_restart(const HealthInputs& in) {
  if (!in.uptime_days) return {10, "uptime unknown"};
  const double d = *in.uptime_days;
  const std::string head = "uptime " + days(d) + " days";
  if (d <= 7.0) return {20, head};
  if (d <= 21.0) return {10, with_dash(head, "a restart refreshes memory and updates")};
  return {0, with_dash(head, "restart recommended")};
}

Rated installed_memory(const HealthInputs& in) {
  if (!in.installed_memory_gib) return {20, "RAM size unknown"};
  const double gib = *in.installed_memory_gib;
  const std::string head = whole(gib) + " GB installed";
  if (gib >= 31.0) return {40, head};
  if (gib >= 15.0) return {32, head};
  if (gib >= 7.0) return {20, with_dash(head, "16 GB is today's comfortable floor")};
  return {8, with_dash(head, "upgrading RAM would help more than any tweak")};
}

Rated memory_pressure(const HealthInputs& in) {
  if (!in.memory_in_use_percent) return {20, "current usage unknown"};
  const double p = *in.memory_in_use_percent;
  const std::string head = whole(p) + "% in use right now";
  if (p < 60.0) return {40, head};
  if (p < 80.0) return {25, head};
  return {10, with_dash(head, "close heavy apps or add RAM")};
}

Rated disk_kind(const HealthInputs& in) {
  if (!in.system_disk) return {20, "system disk type unknown"};
  switch (*in.system_disk) {
    case HealthInputs::DiskKind::nvme: return {40, "system disk: NVMe"};
    case HealthInputs::DiskKind::ssd: return {35, "system disk: SSD"};
    case HealthInputs::DiskKind::hdd:
      return {10, with_dash("system disk: spinning HDD", "an SSD is the single biggest upgrade")};
  }
  return {20, "system disk type unknown"};
}

Rated free_space(const HealthInputs& in) {
  if (!in.free_space_percent) return {30, "free space unknown"};
  const double p = *in.free_space_percent;
  if (p >= 25.0) return {60, whole(p) + "% free on the system disk"};
  if (p >= 10.0) return {35, whole(p) + "% free on the system disk"};
  return {10, with_dash(whole(p) + "% free", "Windows slows down below 10% free")};
}

Rated startup_load(const HealthInputs& in) {
  const std::uint64_t n = in.enabled_startup_apps;
  const std::string head = std::to_string(n) + " apps start with Windows";
  if (n <= 5) return {100, head};
  if (n <= 10) return {70, head};
  if (n <= 15) return {40, with_dash(head, "each one delays login")};
  return {15, with_dash(head, "trim this list")};
}

Rated restore_available(const HealthInputs& in) {
  if (!in.system_restore_on) return {25, "System Restore state unknown"};
  if (*in.system_restore_on) {
    return {50, with_dash("System Restore is on", "changes stay reversible")};
  }
  return {0, with_dash("System Restore is off", "nothing to roll back to")};
}

Rated restarted_recently(const HealthInputs& in) {
  if (!in.uptime_days) return {25, "uptime unknown"};
  const double d = *in.uptime_days;
  const std::string head = "last restart " + days(d) + " days ago";
  if (d <= 14.0) return {50, head};
  return {20, with_dash(head, "updates may be waiting")};
}

Rated defender(const HealthInputs& in) {
  if (!in.defender_on) return {20, "Defender state unreadable (third-party AV may be active)"};
  if (*in.defender_on) return {40, "Defender real-time protection is on"};
  return {0, "Defender real-time protection is OFF"};
}

Rated uac(const HealthInputs& in) {
  if (!in.uac_on) return {15, "UAC state unknown"};
  if (*in.uac_on) return {30, "UAC is on"};
  return {0, with_dash("UAC is disabled", "every app runs unchecked")};
}

Rated smartscreen(const HealthInputs& in) {
  if (!in.smartscreen_on) return {15, "SmartScreen state unknown"};
  if (*in.smartscreen_on) return {30, "SmartScreen is on"};
  return {5, "SmartScreen is off"};
}

}  // namespace

void set_profile_inputs(HealthInputs& inputs, std::optional<std::uint64_t> ram_total_bytes,
                        std::optional<HealthInputs::DiskKind> system_disk,
                        HealthInputs::FormFactor form_factor,
                        std::optional<std::string> power_plan) {
  if (ram_total_bytes) {
    inputs.installed_memory_gib = static_cast<double>(*ram_total_bytes) / 1073741824.0;
  }
  inputs.system_disk = system_disk;
  inputs.form_factor = form_factor;
  inputs.power_plan = std::move(power_plan);
}

void set_stats_inputs(HealthInputs& inputs, std::uint64_t ram_used, std::uint64_t ram_total,
                      std::uint64_t disk_used, std::uint64_t disk_total,
                      std::uint64_t uptime_secs) {
  if (ram_total != 0) {
    inputs.memory_in_use_percent =
        static_cast<double>(ram_used) * 100.0 / static_cast<double>(ram_total);
  }
  if (disk_total != 0) {
    const std::uint64_t free_bytes = disk_used < disk_total ? disk_total - disk_used : 0;
    inputs.free_space_percent =
        static_cast<double>(free_bytes) * 100.0 / static_cast<double>(disk_total);
  }
  inputs.uptime_days = static_cast<double>(uptime_secs) / 86400.0;
}

HealthReport compute_health_report(const HealthInputs& in) {
  HealthReport report;
  auto& categories = report.categories;
  categories.push_back(
      CategoryBuilder("performance")
          .add("perf_power_plan", "Power plan favors performance", 30, power_plan(in))
          .add("perf_responsiveness", "Multimedia scheduler tuned", 20,
               tweak(in, "system_responsiveness", 20))
          .add("perf_throttling", "Power throttling disabled", 20,
               tweak(in, "disable_power_throttling", 20))
          .add("perf_priority", "Foreground priority tuned", 15,
               tweak(in, "priority_separation", 15))
          .add("perf_bg_apps", "Background apps limited", 15,
               tweak(in, "disable_background_apps", 15))
          .take());
  categories.push_back(
      CategoryBuilder("gaming")
          .add("gaming_gpu_sched", "Hardware GPU scheduling on", 30,
               tweak(in, "hardware_gpu_scheduling", 30))
          .add("gaming_dvr", "Game DVR overhead removed", 25, tweak(in, "disable_game_dvr", 25))
          .add("gaming_gpu_prio", "Games get GPU priority", 20, tweak(in, "games_gpu_priority", 20))
          .add("gaming_net", "Network throttling relaxed", 15,
               tweak(in, "network_throttling_index", 15))
          .add("gaming_fso", "Fullscreen optimizations tamed", 10,
               tweak(in, "disable_fullscreen_optimizations_global", 10))
          .take());
  categories.push_back(
      CategoryBuilder("responsiveness")
          .add("resp_menu_delay", "Menu delay minimized", 25, tweak(in, "menu_show_delay", 25))
          .add("resp_hover", "Hover delay minimized", 15, tweak(in, "mouse_hover_delay", 15))
          .add("resp_startup_delay", "Startup app delay removed", 20,
               tweak(in, "disable_startup_delay", 20))
          .add("resp_animations", "Window animations trimmed", 20,
               tweak(in, "disable_window_animations", 20))
          .add("resp_uptime", "Recently restarted", 20, recent_restart(in))
          .take());
  categories.push_back(CategoryBuilder("memory")
                           .add("mem_installed", "Installed RAM", 40, installed_memory(in))
                           .add("mem_pressure", "Current memory pressure", 40, memory_pressure(in))
                           .add("mem_bg_apps", "Background apps limited", 20,
                                tweak(in, "disable_background_apps", 20))
                           .take());
  categories.push_back(CategoryBuilder("storage")
                           .add("sto_kind", "System disk technology", 40, disk_kind(in))
                           .add("sto_free", "Free space on system disk", 60, free_space(in))
                           .take());
  categories.push_back(CategoryBuilder("startup")
                           .add("start_count", "Startup app load", 100, startup_load(in))
                           .take());
  categories.push_back(
      CategoryBuilder("maintenance")
          .add("maint_restore", "System Restore available", 50, restore_available(in))
          .add("maint_restart", "Restarted recently", 50, restarted_recently(in))
          .take());
  categories.push_back(
      CategoryBuilder("privacy")
          .add("priv_telemetry", "Telemetry tasks disabled", 25,
               tweak(in, "disable_telemetry_tasks", 25))
          .add("priv_adid", "Advertising ID reset", 15, tweak(in, "reset_advertising_id", 15))
          .add("priv_location", "Location tracking off", 15,
               tweak(in, "disable_location_tracking", 15))
          .add("priv_tailored", "Tailored experiences off", 15,
               tweak(in, "disable_tailored_experiences", 15))
          .add("priv_launch_track", "App-launch tracking off", 15,
               tweak(in, "disable_app_launch_tracking", 15))
          .add("priv_recall", "Windows Recall disabled", 15, tweak(in, "disable_recall", 15))
          .take());
  categories.push_back(CategoryBuilder("security")
                           .add("sec_defender", "Real-time antivirus", 40, defender(in))
                           .add("sec_uac", "User Account Control", 30, uac(in))
                           .add("sec_smartscreen", "SmartScreen", 30, smartscreen(in))
                           .take());

  std::uint32_t sum = 0;
  for (const ReportCategory& category : categories) sum += category.score;
  const auto count = static_cast<std::uint32_t>(categories.size());
  report.overall = (sum + count / 2) / count;
  return report;
}

std::string rounded_decimal_text(double value, int decimals) {
  if (!std::isfinite(value)) return value > 0 ? "inf" : (value < 0 ? "-inf" : "nan");
  // Every finite double has a finite decimal expansion; 1100 digits after the point hold it
  // whole, so the digit after the kept ones decides exactly: 5 or more rounds the magnitude up
  // (a tie, nothing but zeros after the 5, goes away from zero).
  std::string exact(1500, '\0');
  const auto written = std::to_chars(exact.data(), exact.data() + exact.size(), std::fabs(value),
                                     std::chars_format::fixed, 1100);
  exact.resize(static_cast<std::size_t>(written.ptr - exact.data()));
  const std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
  const bool round_up = exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
  if (round_up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  const std::size_t whole_digits = digits.size() - static_cast<std::size_t>(decimals);
  std::string text = digits.substr(0, whole_digits);
  if (decimals > 0) text += "." + digits.substr(whole_digits);
  const bool is_zero = digits.find_first_not_of('0') == std::string::npos;
  if (std::signbit(value) && !is_zero) text.insert(text.begin(), '-');
  return text;
}

Json serialize_health_report(const HealthReport& report) {
  Json categories = Json::array();
  for (const ReportCategory& category : report.categories) {
    Json factors = Json::array();
    for (const ReportFactor& factor : category.factors) {
      Json json = Json::object();
      json["id"] = factor.id;
      json["label"] = factor.label;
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
  json["overall"] = report.overall;
  json["categories"] = std::move(categories);
  return json;
}

}  // namespace zintrel
