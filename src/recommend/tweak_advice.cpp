/*
 * Maps a tweak id and a SystemProfile to a TweakAdvice. recommend_tweak matches the id exactly and
 * hands each known id to a rule that looks at one fact: the adapter name, the system disk kind,
 * the form factor, or the Windows build read by windows_build_number. serialize_tweak_advice turns
 * the verdict into text by using the enum's value as an index into kVerdictTexts.
 */
#include "recommend/tweak_advice.h"

#include <array>
#include <limits>

#include "common/json.h"
#include "common/text.h"

namespace zintrel {
namespace {

using namespace std::string_view_literals;

// Windows 10 version 2004, the first build with hardware-accelerated GPU scheduling.
constexpr std::uint32_t kGpuSchedulingBuild = 19041;

// Integrated adapters, for which the transparency effects cost frames they could use.
constexpr std::array kIntegratedGpuNames{"uhd graphics"sv, "hd graphics"sv, "iris"sv, "vega"sv,
                                         "radeon(tm) graphics"sv};

// The index is the AdviceVerdict value, so this order must match the enum: recommended is 0 and
// gives "recommended", unsupported is 3 and gives "unsupported".
constexpr std::array kVerdictTexts{"recommended"sv, "notrecommended"sv, "neutral"sv,
                                   "unsupported"sv};

// Copies the id and any reason into owned strings; without a reason, reason_key stays nullopt.
TweakAdvice advice(std::string_view id, AdviceVerdict verdict,
                   std::optional<std::string_view> reason = std::nullopt) {
  return {std::string(id), verdict, reason ? std::optional<std::string>(*reason) : std::nullopt};
}

// A profile with no adapter name counts as not integrated, so disable_transparency stays neutral.
bool is_integrated_gpu(const std::optional<std::string>& gpu) {
  if (!gpu) return false;
  // ASCII only: the names are matched as Windows spells them, whatever their other letters.
  const std::string lower = ascii_lower(*gpu);
  // This is a substring search on the lowered name, for example "Intel(R) UHD Graphics 620"
  // becomes "intel(r) uhd graphics 620", which contains "uhd graphics".
  for (std::string_view name : kIntegratedGpuNames) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

// Performance power settings: worth it on mains power, a battery cost on a laptop.
TweakAdvice by_form_factor(std::string_view id, FormFactor form) {
  // FormFactor::unknown breaks out of the switch to the neutral advice below.
  switch (form) {
    case FormFactor::desktop: return advice(id, AdviceVerdict::recommended);
    case FormFactor::laptop: return advice(id, AdviceVerdict::notrecommended, "laptop_battery");
    case FormFactor::unknown: break;
  }
  return advice(id, AdviceVerdict::neutral);
}

TweakAdvice for_search_indexing(std::string_view id, SystemDiskKind disk) {
  // SSD and unknown disks fall through to neutral, with no reason.
  switch (disk) {
    case SystemDiskKind::hdd: return advice(id, AdviceVerdict::recommended, "hdd_index_cost");
    case SystemDiskKind::nvme:
      return advice(id, AdviceVerdict::notrecommended, "fast_disk_no_gain");
    case SystemDiskKind::ssd:
    case SystemDiskKind::unknown: break;
  }
  return advice(id, AdviceVerdict::neutral);
}

TweakAdvice for_gpu_scheduling(std::string_view id, const std::optional<std::string>& build) {
  // For example, "19045.3803" gives 19045, which is at least 19041, so the advice is recommended;
  // "18363" gives unsupported; a missing or unparsable build gives neutral.
  const std::optional<std::uint32_t> number = build ? windows_build_number(*build) : std::nullopt;
  if (!number) return advice(id, AdviceVerdict::neutral);
  if (*number < kGpuSchedulingBuild) {
    return advice(id, AdviceVerdict::unsupported, "needs_win10_2004");
  }
  return advice(id, AdviceVerdict::recommended);
}

}  // namespace

std::optional<std::uint32_t> windows_build_number(std::string_view windows_build) {
  // With no full stop, find returns npos and substr keeps the whole text.
  std::string_view digits = windows_build.substr(0, windows_build.find('.'));
  // Only one leading '+' is dropped, so "+" alone leaves an empty run and yields nullopt, and
  // "++5" fails on its second '+'.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // The check runs after every digit: "4294967295" passes, while "4294967296" goes over the
    // limit on its last digit and gives nullopt.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Stops before the 64-bit value could overflow on a long run of digits.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  // The check in the loop keeps the value within the 32-bit range, so this narrowing cast changes
  // nothing.
  return static_cast<std::uint32_t>(value);
}

TweakAdvice recommend_tweak(std::string_view id, const SystemProfile& profile) {
  if (id == "disable_transparency") {
    return is_integrated_gpu(profile.gpu) ? advice(id, AdviceVerdict::recommended, "weak_gpu")
                                          : advice(id, AdviceVerdict::neutral);
  }
  if (id == "disable_startup_delay") {
    // HDD and unknown disks count as not fast, so the startup delay advice is neutral for them.
    const bool fast_disk =
        profile.system_disk == SystemDiskKind::ssd || profile.system_disk == SystemDiskKind::nvme;
    return advice(id, fast_disk ? AdviceVerdict::recommended : AdviceVerdict::neutral);
  }
  // Both power ids share the same form-factor rule.
  if (id == "power_plan_performance" || id == "disable_power_throttling") {
    return by_form_factor(id, profile.form_factor);
  }
  if (id == "hardware_gpu_scheduling") return for_gpu_scheduling(id, profile.windows_build);
  if (id == "disable_windows_search_service") return for_search_indexing(id, profile.system_disk);
  // Any id without a rule, including a case variant of a known one, is neutral with no reason.
  return advice(id, AdviceVerdict::neutral);
}

Json serialize_tweak_advice(const TweakAdvice& advice) {
  Json out = Json::object();
  out["id"] = advice.id;
  out["verdict"] = kVerdictTexts[static_cast<std::size_t>(advice.verdict)];
  // An absent reason is written as JSON null rather than being left out, so every object has all
  // three keys.
  out["reason_key"] = advice.reason_key ? Json(*advice.reason_key) : Json(nullptr);
  return out;
}

}  // namespace zintrel
