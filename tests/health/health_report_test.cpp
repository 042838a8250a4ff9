// The scoring: the categories and their factors from one record of inputs, the limits, the
// evidence texts and the overall score.
#include <gtest/gtest.h>

#include <string>

#include "health/health_report.h"
#include "health/scored_tweaks.h"

namespace zintrel {
namespace {

// Sets every input to a value that earns full marks: every scored tweak in effect, High
// performance, an NVMe disk, half the disk free, three startup apps, two days of uptime and all
// four protections on.
HealthInputs all_good_pc() {
  HealthInputs in;
  for (const char* id : kScoredTweaks) in.tweaks_in_effect.emplace(id);
  in.power_plan = "High performance";
  // Just under 32 GiB; the case table below shows that 31.0 already earns 40 on mem_installed.
  in.installed_memory_gib = 31.9;
  in.memory_in_use_percent = 40;
  in.system_disk = HealthInputs::DiskKind::nvme;
  in.free_space_percent = 50;
  in.enabled_startup_apps = 3;
  in.uptime_days = 2;
  in.system_restore_on = true;
  in.defender_on = true;
  in.uac_on = true;
  in.smartscreen_on = true;
  return in;
}

// Searches every category for the factor id. On a miss it records a test failure and returns a
// static default factor, so the reference stays valid and the test goes on.
const ReportFactor& factor(const HealthReport& report, const std::string& id) {
  for (const ReportCategory& category : report.categories) {
    for (const ReportFactor& f : category.factors) {
      if (f.id == id) return f;
    }
  }
  ADD_FAILURE() << "no factor " << id;
  static const ReportFactor none;
  return none;
}

// Category scores in report order, so that all nine compare at once.
std::vector<std::uint32_t> scores(const HealthReport& report) {
  std::vector<std::uint32_t> out;
  for (const ReportCategory& category : report.categories) out.push_back(category.score);
  return out;
}

TEST(HealthScore, TheAllGoodPcScoresFullMarksEverywhere) {
  const HealthReport report = compute_health_report(all_good_pc());
  EXPECT_EQ(scores(report), std::vector<std::uint32_t>(9, 100));
  EXPECT_EQ(report.overall, 100u);
  std::vector<std::string> ids;
  std::size_t factors = 0;
  for (const ReportCategory& category : report.categories) {
    ids.push_back(category.id);
    std::uint32_t max = 0;
    for (const ReportFactor& f : category.factors) max += f.max;
    // The factor maxima in each category must add up to exactly 100, whatever the number of
    // factors.
    EXPECT_EQ(max, 100u) << category.id;
    factors += category.factors.size();
  }
  EXPECT_EQ(
      ids, (std::vector<std::string>{"performance", "gaming", "responsiveness", "memory", "storage",
                                     "startup", "maintenance", "privacy", "security"}));
  EXPECT_EQ(factors, 32u);
}

TEST(HealthScore, EveryUnknownSourceEarnsHalfAndTheOverallRoundsToTheNearest) {
  // Default inputs leave every tweak off and every measurement unset. The nine scores sum to 315.
  // Adding 4, just under half of 9, before the integer division makes the mean round to nearest
  // rather than down, here giving 35.
  const HealthReport report = compute_health_report(HealthInputs{});
  EXPECT_EQ(scores(report), (std::vector<std::uint32_t>{15, 0, 10, 40, 50, 100, 50, 0, 50}));
  EXPECT_EQ(report.overall, 35u);  // (315 + 4) / 9
  // Unknown sources get their own evidence text instead of a number. Uptime feeds both
  // responsiveness and maintenance, so both factors say uptime unknown.
  EXPECT_EQ(factor(report, "perf_power_plan").evidence,
            "custom or unknown power plan \u2014 unrated");
  EXPECT_EQ(factor(report, "resp_uptime").evidence, "uptime unknown");
  EXPECT_EQ(factor(report, "maint_restart").evidence, "uptime unknown");
  EXPECT_EQ(factor(report, "sec_defender").evidence,
            "Defender state unreadable (third-party AV may be active)");
}

TEST(HealthScore, BackgroundAppsCountInBothCategories) {
  HealthInputs in;
  // Only one tweak is in effect. It earns points in a performance factor and a memory factor at
  // once, while the other tweak factors report not applied.
  in.tweaks_in_effect = {"disable_background_apps"};
  const HealthReport report = compute_health_report(in);
  EXPECT_EQ(factor(report, "perf_bg_apps").earned, 15u);
  EXPECT_EQ(factor(report, "mem_bg_apps").earned, 20u);
  EXPECT_EQ(factor(report, "mem_bg_apps").evidence, "applied");
  EXPECT_EQ(factor(report, "perf_priority").evidence, "not applied");
}

// One measured fact set, and what one factor makes of it.
struct MeasuredCase {
  const char* name;
  // A plain function pointer. Each table entry is a captureless lambda, which converts to it
  // implicitly, and it sets some fields of default inputs.
  void (*set)(HealthInputs&);
  const char* factor;
  std::uint32_t earned;
  const char* evidence;
};

// Boundaries are tested at and just past each threshold. The score compares the exact value while
// the text shows the rounded one: 59.7 earns 40 yet is written 60%, 9.6 falls under the 10% line
// yet is written 10%, and 14.04 days is past 14 yet is written 14.0.
const MeasuredCase kMeasuredCases[] = {
    {"plan high", [](HealthInputs& in) { in.power_plan = "High performance"; }, "perf_power_plan",
     30, "High performance"},
    {"plan ultimate", [](HealthInputs& in) { in.power_plan = "Ultimate performance"; },
     "perf_power_plan", 30, "Ultimate performance"},
    {"balanced laptop",
     [](HealthInputs& in) {
       in.power_plan = "Balanced";
       in.form_factor = HealthInputs::FormFactor::laptop;
     },
     "perf_power_plan", 24, "Balanced \u2014 a fair choice on battery-powered hardware"},
    {"balanced desktop",
     [](HealthInputs& in) {
       in.power_plan = "Balanced";
       // A desktop and an unset form factor score Balanced the same, 18; only a laptop gets 24.
       in.form_factor = HealthInputs::FormFactor::desktop;
     },
     "perf_power_plan", 18, "Balanced \u2014 High performance unlocks more on a desktop"},
    {"balanced unknown form", [](HealthInputs& in) { in.power_plan = "Balanced"; },
     "perf_power_plan", 18, "Balanced \u2014 High performance unlocks more on a desktop"},
    {"power saver", [](HealthInputs& in) { in.power_plan = "Power saver"; }, "perf_power_plan", 5,
     "Power saver \u2014 actively limits performance"},
    {"plan case differs", [](HealthInputs& in) { in.power_plan = "balanced"; }, "perf_power_plan",
     15, "custom or unknown power plan \u2014 unrated"},
    {"16 GB shows 16", [](HealthInputs& in) { in.installed_memory_gib = 15.9; }, "mem_installed",
     32, "16 GB installed"},
    {"14.9 GiB", [](HealthInputs& in) { in.installed_memory_gib = 14.9; }, "mem_installed", 20,
     "15 GB installed \u2014 16 GB is today's comfortable floor"},
    {"31 GiB exactly", [](HealthInputs& in) { in.installed_memory_gib = 31.0; }, "mem_installed",
     40, "31 GB installed"},
    {"little RAM", [](HealthInputs& in) { in.installed_memory_gib = 3.7; }, "mem_installed", 8,
     "4 GB installed \u2014 upgrading RAM would help more than any tweak"},
    {"an hour up", [](HealthInputs& in) { in.uptime_days = 0.04; }, "resp_uptime", 20,
     "uptime 0.0 days"},
    {"7 days exactly", [](HealthInputs& in) { in.uptime_days = 7.0; }, "resp_uptime", 20,
     "uptime 7.0 days"},
    {"21 days exactly", [](HealthInputs& in) { in.uptime_days = 21.0; }, "resp_uptime", 10,
     "uptime 21.0 days \u2014 a restart refreshes memory and updates"},
    {"21.06 days written as 21.1", [](HealthInputs& in) { in.uptime_days = 21.06; }, "resp_uptime",
     0, "uptime 21.1 days \u2014 restart recommended"},
    {"14 days exactly", [](HealthInputs& in) { in.uptime_days = 14.0; }, "maint_restart", 50,
     "last restart 14.0 days ago"},
    {"past 14 days", [](HealthInputs& in) { in.uptime_days = 14.04; }, "maint_restart", 20,
     "last restart 14.0 days ago \u2014 updates may be waiting"},
    {"60 percent in use", [](HealthInputs& in) { in.memory_in_use_percent = 60.0; }, "mem_pressure",
     25, "60% in use right now"},
    {"just below 60", [](HealthInputs& in) { in.memory_in_use_percent = 59.7; }, "mem_pressure", 40,
     "60% in use right now"},
    {"80 percent in use", [](HealthInputs& in) { in.memory_in_use_percent = 80.0; }, "mem_pressure",
     10, "80% in use right now \u2014 close heavy apps or add RAM"},
    {"25 percent free", [](HealthInputs& in) { in.free_space_percent = 25.0; }, "sto_free", 60,
     "25% free on the system disk"},
    {"10 percent free", [](HealthInputs& in) { in.free_space_percent = 10.0; }, "sto_free", 35,
     "10% free on the system disk"},
    {"9.6 percent free", [](HealthInputs& in) { in.free_space_percent = 9.6; }, "sto_free", 10,
     "10% free \u2014 Windows slows down below 10% free"},
    {"12.5 percent free, a tie", [](HealthInputs& in) { in.free_space_percent = 12.5; }, "sto_free",
     35, "13% free on the system disk"},
    {"hdd", [](HealthInputs& in) { in.system_disk = HealthInputs::DiskKind::hdd; }, "sto_kind", 10,
     "system disk: spinning HDD \u2014 an SSD is the single biggest upgrade"},
    {"ssd", [](HealthInputs& in) { in.system_disk = HealthInputs::DiskKind::ssd; }, "sto_kind", 35,
     "system disk: SSD"},
    {"5 apps", [](HealthInputs& in) { in.enabled_startup_apps = 5; }, "start_count", 100,
     "5 apps start with Windows"},
    {"6 apps", [](HealthInputs& in) { in.enabled_startup_apps = 6; }, "start_count", 70,
     "6 apps start with Windows"},
    {"10 apps", [](HealthInputs& in) { in.enabled_startup_apps = 10; }, "start_count", 70,
     "10 apps start with Windows"},
    {"11 apps", [](HealthInputs& in) { in.enabled_startup_apps = 11; }, "start_count", 40,
     "11 apps start with Windows \u2014 each one delays login"},
    {"15 apps", [](HealthInputs& in) { in.enabled_startup_apps = 15; }, "start_count", 40,
     "15 apps start with Windows \u2014 each one delays login"},
    {"16 apps", [](HealthInputs& in) { in.enabled_startup_apps = 16; }, "start_count", 15,
     "16 apps start with Windows \u2014 trim this list"},
    {"restore off", [](HealthInputs& in) { in.system_restore_on = false; }, "maint_restore", 0,
     "System Restore is off \u2014 nothing to roll back to"},
    {"defender off", [](HealthInputs& in) { in.defender_on = false; }, "sec_defender", 0,
     "Defender real-time protection is OFF"},
    {"uac off", [](HealthInputs& in) { in.uac_on = false; }, "sec_uac", 0,
     "UAC is disabled \u2014 every app runs unchecked"},
    {"smartscreen off still earns 5", [](HealthInputs& in) { in.smartscreen_on = false; },
     "sec_smartscreen", 5, "SmartScreen is off"},
};

TEST(HealthScore, MeasuredFactorsTestTheExactValueAndWriteTheRoundedOne) {
  // Each case starts from fresh default inputs, so only the fields its lambda sets are known.
  for (const MeasuredCase& c : kMeasuredCases) {
    HealthInputs in;
    c.set(in);
    const HealthReport report = compute_health_report(in);
    const ReportFactor& f = factor(report, c.factor);
    EXPECT_EQ(f.earned, c.earned) << c.name;
    EXPECT_EQ(f.evidence, c.evidence) << c.name;
  }
}

TEST(HealthScore, ProfileAndStatisticsFiguresConvertInDoublePrecision) {
  HealthInputs in;
  // 17072009216 bytes divided by 2^30 is about 15.9 GiB, kept as a double rather than rounded.
  set_profile_inputs(in, 17072009216ull, HealthInputs::DiskKind::ssd,
                     HealthInputs::FormFactor::laptop, "Balanced");
  EXPECT_DOUBLE_EQ(*in.installed_memory_gib, 17072009216.0 / 1073741824.0);
  EXPECT_EQ(in.form_factor, HealthInputs::FormFactor::laptop);
  // Bytes past 2^32 and a product past 2^64 would be wrong in integers; in f64 they are not.
  set_stats_inputs(in, 0xFFFFFFFFFFFull, 0x1FFFFFFFFFFFull, 300, 1000, 3 * 86400 + 43200);
  EXPECT_DOUBLE_EQ(*in.memory_in_use_percent, static_cast<double>(0xFFFFFFFFFFFull) * 100.0 /
                                                  static_cast<double>(0x1FFFFFFFFFFFull));
  EXPECT_DOUBLE_EQ(*in.free_space_percent, 70.0);
  EXPECT_DOUBLE_EQ(*in.uptime_days, 3.5);

  HealthInputs zero_totals;
  // With both totals zero neither percentage is set, so both stay unknown instead of dividing by
  // zero; an uptime of 0 seconds is still a known 0.0 days.
  set_stats_inputs(zero_totals, 5, 0, 5, 0, 0);
  EXPECT_FALSE(zero_totals.memory_in_use_percent);
  EXPECT_FALSE(zero_totals.free_space_percent);
  EXPECT_EQ(zero_totals.uptime_days, 0.0);
  // A drive reporting more used than it holds has nothing free rather than a wrapped figure.
  set_stats_inputs(zero_totals, 0, 1, 12, 10, 0);
  EXPECT_EQ(zero_totals.free_space_percent, 0.0);
}

TEST(HealthScore, EvidenceNumbersRoundFromTheExactBinaryValueWithTiesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.25 is exact in binary, so its tie rounds up to 0.3, while 0.15 and 9.95 are stored just
  // below and round down. 0.49999999999999994 is the largest double below 0.5. -2.5 rounds away
  // from zero to -3, and -0.04 prints 0.0 without a minus sign.
  const Case cases[] = {
      {12.5, 0, "13"},  {2.5, 0, "3"},    {0.5, 0, "1"},     {0.49999999999999994, 0, "0"},
      {99.5, 0, "100"}, {0.25, 1, "0.3"}, {0.35, 1, "0.3"},  // 0.35 is 0.34999... in binary
      {0.15, 1, "0.1"}, {9.95, 1, "9.9"}, {9.96, 1, "10.0"}, {0.0, 1, "0.0"},
      {0.0, 0, "0"},    {-2.5, 0, "-3"},  {-0.04, 1, "0.0"}, {1234567.0, 0, "1234567"},
  };
  for (const Case& c : cases) {
    // Each failure message shows the input value, so a wrong case can be found in the table.
    EXPECT_EQ(rounded_decimal_text(c.value, c.decimals), c.text) << c.value;
  }
}

}  // namespace
}  // namespace zintrel
