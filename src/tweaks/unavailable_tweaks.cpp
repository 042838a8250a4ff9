/*
 * Each applier and rollback the engine routes to for the power-setting rows and the own-logic
 * tweaks returns a failure from one of two helpers. The failure text starts with the tweak's id,
 * and nothing is opened or changed. Functions that take a tweak_id put the caller's id in the
 * text; the others use a fixed id string.
 */
#include "tweaks/unavailable_tweaks.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// The id is copied into a std::string first, because a string_view cannot be joined to a string
// literal with operator+.
TweakOutcome cannot_apply(std::string_view id) {
  return Fail(std::string(id) + " cannot be applied in this version of Zintrel");
}

TweakOutcome cannot_roll_back(std::string_view id) {
  return Fail(std::string(id) + " cannot be rolled back in this version of Zintrel");
}

}  // namespace

// Uses the id it is given, so this one pair of functions serves every row of the power-setting
// table.
TweakOutcome apply_power_tweak(const fs::path&, std::string_view tweak_id) {
  return cannot_apply(tweak_id);
}
TweakOutcome rollback_power_tweak(const fs::path&, std::string_view tweak_id) {
  return cannot_roll_back(tweak_id);
}

TweakOutcome apply_power_plan_performance(const fs::path&) {
  return cannot_apply("power_plan_performance");
}
TweakOutcome rollback_power_plan_performance(const fs::path&) {
  return cannot_roll_back("power_plan_performance");
}

TweakOutcome apply_turbo_boost(const fs::path&) { return cannot_apply("turbo_boost"); }
TweakOutcome rollback_turbo_boost(const fs::path&) { return cannot_roll_back("turbo_boost"); }
TweakOutcome apply_disable_core_parking(const fs::path&) {
  return cannot_apply("disable_core_parking");
}
TweakOutcome rollback_disable_core_parking(const fs::path&) {
  return cannot_roll_back("disable_core_parking");
}

// The signature is Result<bool> rather than TweakOutcome, so the text is taken out of the
// TweakOutcome with error() and wrapped again. The owner token is ignored.
Result<bool> apply_turbo_gaming(const fs::path&, std::optional<std::string>) {
  return Fail(cannot_apply("turbo_gaming").error());
}
TweakOutcome rollback_turbo_gaming(const fs::path&) { return cannot_roll_back("turbo_gaming"); }

TweakOutcome apply_network_latency(const fs::path&) { return cannot_apply("network_latency"); }
TweakOutcome rollback_network_latency(const fs::path&) {
  return cannot_roll_back("network_latency");
}

TweakOutcome apply_privacy_dns(const fs::path&) { return cannot_apply("privacy_dns"); }
TweakOutcome rollback_privacy_dns(const fs::path&) { return cannot_roll_back("privacy_dns"); }

TweakOutcome apply_tcp_congestion_bbr(const fs::path&) {
  return cannot_apply("tcp_congestion_bbr");
}
TweakOutcome rollback_tcp_congestion_bbr(const fs::path&) {
  return cannot_roll_back("tcp_congestion_bbr");
}

TweakOutcome apply_disable_windows_search_service(const fs::path&) {
  return cannot_apply("disable_windows_search_service");
}
// The failure names the id this was called with, which can be the id of a saved snapshot rather
// than disable_windows_search_service.
TweakOutcome rollback_disable_windows_search_service(const fs::path&, std::string_view tweak_id) {
  return cannot_roll_back(tweak_id);
}

TweakOutcome apply_classic_context_menu(const fs::path&) {
  return cannot_apply("classic_context_menu");
}
TweakOutcome rollback_classic_context_menu(const fs::path&, std::string_view tweak_id) {
  return cannot_roll_back(tweak_id);
}

}  // namespace zintrel
