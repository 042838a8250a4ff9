// The tweaks with their own logic whose appliers and rollbacks are not part of this version yet.
// The engine already routes their ids here, so each fails with a clear text instead of reading as
// an unknown tweak; each function is replaced, under the same name and arguments, by the module
// that brings the tweak's logic.
//
// Every apply fails with "<id> cannot be applied in this version of Zintrel" and every rollback
// with "<id> cannot be rolled back in this version of Zintrel"; nothing is opened or changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "tweaks/tweak_outcome.h"

namespace zintrel {

// The five rows of the power-setting table, by id.
[[nodiscard]] TweakOutcome apply_power_tweak(const std::filesystem::path& store_path,
                                             std::string_view tweak_id);
[[nodiscard]] TweakOutcome rollback_power_tweak(const std::filesystem::path& store_path,
                                                std::string_view tweak_id);

// power_plan_performance
[[nodiscard]] TweakOutcome apply_power_plan_performance(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_power_plan_performance(const std::filesystem::path& store_path);

// turbo_boost and disable_core_parking
[[nodiscard]] TweakOutcome apply_turbo_boost(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_turbo_boost(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome apply_disable_core_parking(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_disable_core_parking(const std::filesystem::path& store_path);

// turbo_gaming. With a session's owner token the flag tells whether this call applied the preset;
// the engine gives no token and ignores the flag.
[[nodiscard]] Result<bool> apply_turbo_gaming(const std::filesystem::path& store_path,
                                              std::optional<std::string> owner_token);
[[nodiscard]] TweakOutcome rollback_turbo_gaming(const std::filesystem::path& store_path);

// network_latency
[[nodiscard]] TweakOutcome apply_network_latency(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_network_latency(const std::filesystem::path& store_path);

// privacy_dns
[[nodiscard]] TweakOutcome apply_privacy_dns(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_privacy_dns(const std::filesystem::path& store_path);

// tcp_congestion_bbr
[[nodiscard]] TweakOutcome apply_tcp_congestion_bbr(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_tcp_congestion_bbr(const std::filesystem::path& store_path);

// disable_windows_search_service; the rollback's id names the snapshot it works on.
[[nodiscard]] TweakOutcome apply_disable_windows_search_service(
    const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_disable_windows_search_service(
    const std::filesystem::path& store_path, std::string_view tweak_id);

// classic_context_menu; the rollback's id names the snapshot it works on.
[[nodiscard]] TweakOutcome apply_classic_context_menu(const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome rollback_classic_context_menu(const std::filesystem::path& store_path,
                                                         std::string_view tweak_id);

}  // namespace zintrel
