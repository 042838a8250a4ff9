#include "tweaks/tweak_engine.h"

#include <array>
#include <unordered_set>

#include "audit/audit_log.h"
#include "catalog/power_tweak_table.h"
#include "catalog/registry_tweak_table.h"
#include "paths/data_dir.h"
#include "special_tweaks/gaming_preset.h"
#include "special_tweaks/network_latency.h"
#include "special_tweaks/power_plan_tweak.h"
#include "special_tweaks/power_setting_tweaks.h"
#include "special_tweaks/privacy_dns.h"
#include "special_tweaks/processor_power_tweaks.h"
#include "special_tweaks/registry_group_tweaks.h"
#include "special_tweaks/shell_override.h"
#include "special_tweaks/tcp_congestion.h"
#include "special_tweaks/windows_search_service.h"
#include "tweaks/network_guard.h"
#include "tweaks/registry_tweak.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

using StoreOperation = TweakOutcome (*)(const fs::path& store_path);

// One tweak with its own logic, as the engine routes it.
struct OwnLogicTweak {
  std::string_view id;
  bool needs_admin;
  StoreOperation apply;
  StoreOperation rollback;
};

// The rollbacks that take a tweak id always get their own.
constexpr std::array<OwnLogicTweak, 14> kOwnLogicTweaks = {{
    {"privacy_dns", true, apply_privacy_dns, rollback_privacy_dns},
    {"turbo_boost", true, apply_turbo_boost, rollback_turbo_boost},
    {"turbo_gaming", true,
     [](const fs::path& store) -> TweakOutcome {
       auto applied = apply_turbo_gaming(store, std::nullopt);
       if (!applied.ok()) return Fail(std::move(applied).error());
       return Ok();
     },
     rollback_turbo_gaming},
    {"network_latency", true, apply_network_latency, rollback_network_latency},
    {"reduce_input_lag", false, apply_reduce_input_lag, rollback_reduce_input_lag},
    {"tcp_congestion_bbr", true, apply_tcp_congestion_bbr, rollback_tcp_congestion_bbr},
    {"games_task_priority", true, apply_games_task_priority,
     [](const fs::path& store) {
       return rollback_games_task_priority(store, "games_task_priority");
     }},
    {"disable_core_parking", true, apply_disable_core_parking, rollback_disable_core_parking},
    {"classic_context_menu", false, apply_classic_context_menu,
     [](const fs::path& store) {
       return rollback_classic_context_menu(store, "classic_context_menu");
     }},
    {"reduce_keyboard_delay", false, apply_reduce_keyboard_delay, rollback_reduce_keyboard_delay},
    {"power_plan_performance", false, apply_power_plan_performance,
     rollback_power_plan_performance},
    {"disable_activity_history", true, apply_disable_activity_history,
     [](const fs::path& store) {
       return rollback_disable_activity_history(store, "disable_activity_history");
     }},
    {"disable_typing_personalization", false, apply_disable_typing_personalization,
     [](const fs::path& store) {
       return rollback_disable_typing_personalization(store, "disable_typing_personalization");
     }},
    {"disable_windows_search_service", true, apply_disable_windows_search_service,
     [](const fs::path& store) {
       return rollback_disable_windows_search_service(store, "disable_windows_search_service");
     }},
}};

const OwnLogicTweak* find_own_logic_tweak(std::string_view id) {
  for (const OwnLogicTweak& tweak : kOwnLogicTweaks) {
    if (tweak.id == id) return &tweak;
  }
  return nullptr;
}

TweakOutcome unknown_tweak(std::string_view id) {
  return Fail("unknown tweak: " + std::string(id));
}

TweakOutcome dispatch_apply(std::string_view id, const fs::path& store_path) {
  if (find_power_tweak(id) != nullptr) return apply_power_tweak(store_path, id);
  if (const OwnLogicTweak* own = find_own_logic_tweak(id)) return own->apply(store_path);
  if (const RegistryTweak* row = find_registry_tweak(id)) {
    return apply_registry_tweak(*row, store_path);
  }
  return unknown_tweak(id);
}

TweakOutcome dispatch_rollback(std::string_view id, const fs::path& store_path) {
  if (find_power_tweak(id) != nullptr) return rollback_power_tweak(store_path, id);
  if (const OwnLogicTweak* own = find_own_logic_tweak(id)) return own->rollback(store_path);
  if (const RegistryTweak* row = find_registry_tweak(id)) {
    return rollback_registry_tweak(*row, store_path);
  }
  return unknown_tweak(id);
}

void audit(const char* action, std::string_view id, const TweakOutcome& outcome) {
  append_audit_entry(action, std::string(id), outcome.ok(),
                     outcome.ok() ? std::nullopt : std::optional<std::string>(outcome.error()));
}

using PerTweak = TweakOutcome (*)(std::string_view id, const fs::path& store_path);

Status run_one(const host::AppHandle& app, std::string_view id,
               const ElevationAccess& elevation, PerTweak in_process, const char* flag) {
  if (!tweak_needs_admin(id) || elevation.is_elevated()) {
    auto store_path = rollback_store_path(app);
    if (!store_path.ok()) return Fail(std::move(store_path).error());
    return in_process(id, *store_path);
  }
  return elevation.launch(ElevatedAction{flag, std::string(id)});
}

Result<std::vector<std::string>> run_batch(const host::AppHandle& app,
                                           const std::vector<std::string>& ids,
                                           const ElevationAccess& elevation, PerTweak in_process,
                                           const char* flag) {
  auto store_path = rollback_store_path(app);
  if (!store_path.ok()) return Fail(std::move(store_path).error());
  const TweakBatch batch = split_tweak_batch(ids);

  std::vector<std::string> reply;
  const auto run_here = [&](const std::vector<std::string>& batch_ids) {
    for (const std::string& id : batch_ids) {
      if (auto outcome = in_process(id, *store_path); !outcome.ok()) {
        reply.push_back(id + ": " + outcome.error());
      }
    }
  };
  run_here(batch.no_admin);
  if (!batch.needs_admin.empty()) {
    if (elevation.is_elevated()) {
      run_here(batch.needs_admin);
    } else {
      // The ids are table ids (an unknown id needs no rights), so none holds a comma.
      std::string payload;
      for (const std::string& id : batch.needs_admin) {
        if (!payload.empty()) payload += ',';
        payload += id;
      }
      if (auto launched = elevation.launch(ElevatedAction{flag, std::move(payload)});
          !launched.ok()) {
        reply.push_back(launched.error());
      }
    }
  }
  return reply;
}

}  // namespace

TweakOutcome apply_tweak_by_id(std::string_view id, const fs::path& store_path) {
  const TweakOutcome outcome = apply_with_network_guard(
      id, [&] { return dispatch_apply(id, store_path); },
      [&] { return rollback_tweak_by_id(id, store_path); });
  audit("tweak-applied", id, outcome);
  return outcome;
}

TweakOutcome rollback_tweak_by_id(std::string_view id, const fs::path& store_path) {
  const TweakOutcome outcome = dispatch_rollback(id, store_path);
  audit("tweak-reverted", id, outcome);
  return outcome;
}

bool tweak_needs_admin(std::string_view id) {
  if (find_power_tweak(id) != nullptr) return true;
  if (const OwnLogicTweak* own = find_own_logic_tweak(id)) return own->needs_admin;
  if (const RegistryTweak* row = find_registry_tweak(id)) return row->requires_admin;
  return false;
}

Result<fs::path> rollback_store_path(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(std::move(folder).error());
  return *folder / kRollbackStoreFileName;
}

TweakBatch split_tweak_batch(const std::vector<std::string>& ids) {
  TweakBatch batch;
  std::unordered_set<std::string_view> seen;
  for (const std::string& id : ids) {
    if (!seen.insert(id).second) continue;
    (tweak_needs_admin(id) ? batch.needs_admin : batch.no_admin).push_back(id);
  }
  return batch;
}

Status apply_tweak(const host::AppHandle& app, std::string_view id,
                   const ElevationAccess& elevation) {
  return run_one(app, id, elevation, apply_tweak_by_id, "--elevated-apply");
}

Status rollback_tweak(const host::AppHandle& app, std::string_view id,
                      const ElevationAccess& elevation) {
  return run_one(app, id, elevation, rollback_tweak_by_id, "--elevated-rollback");
}

Result<std::vector<std::string>> apply_tweaks(const host::AppHandle& app,
                                              const std::vector<std::string>& ids,
                                              const ElevationAccess& elevation) {
  return run_batch(app, ids, elevation, apply_tweak_by_id, "--elevated-apply-many");
}

Result<std::vector<std::string>> rollback_tweaks(const host::AppHandle& app,
                                                 const std::vector<std::string>& ids,
                                                 const ElevationAccess& elevation) {
  return run_batch(app, ids, elevation, rollback_tweak_by_id, "--elevated-rollback-many");
}

}  // namespace zintrel
