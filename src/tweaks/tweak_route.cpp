/*
 * Resolves a tweak id to one of four targets and dispatches to it. The targets are a power-setting
 * row, a tweak with its own entry points, a registry table row, or an unknown id. route_of
 * searches the tables in a fixed order and stores the match in TweakRoute's variant. id,
 * needs_admin, apply and rollback each visit that variant with one case per target, so every
 * operation follows the same match. Own-logic tweaks need both a catalogue row and an entry in
 * kEntryPoints. The catalogue row supplies the rights flag, and kEntryPoints supplies the two
 * functions.
 */
#include "tweaks/tweak_route.h"

#include <array>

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
#include "tweaks/registry_tweak.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// The two entry points of one tweak with its own logic; its texts and rights are the catalogue's.
struct EntryPoints {
  // Compared byte for byte with the requested id by find_entry_points.
  std::string_view id;
  // Called with the store path, which its applier opens itself.
  StoreOperation apply;
  // The counterpart that puts back what the apply stored.
  StoreOperation rollback;
};

// In the catalogue's order. The rollbacks that take a tweak id always get their own.
constexpr std::array<EntryPoints, 14> kEntryPoints = {{
    {"power_plan_performance", apply_power_plan_performance, rollback_power_plan_performance},
    {"turbo_gaming",
     [](const fs::path& store) -> TweakOutcome {
       // The returned value is discarded and only the error is kept. This makes the call fit
       // StoreOperation, which returns a TweakOutcome.
       auto applied = apply_turbo_gaming(store, std::nullopt);
       if (!applied.ok()) return Fail(std::move(applied).error());
       return Ok();
     },
     rollback_turbo_gaming},
    {"privacy_dns", apply_privacy_dns, rollback_privacy_dns},
    {"reduce_input_lag", apply_reduce_input_lag, rollback_reduce_input_lag},
    {"turbo_boost", apply_turbo_boost, rollback_turbo_boost},
    {"games_task_priority", apply_games_task_priority,
     [](const fs::path& store) {
       return rollback_games_task_priority(store, "games_task_priority");
     }},
    {"disable_core_parking", apply_disable_core_parking, rollback_disable_core_parking},
    {"reduce_keyboard_delay", apply_reduce_keyboard_delay, rollback_reduce_keyboard_delay},
    {"network_latency", apply_network_latency, rollback_network_latency},
    {"tcp_congestion_bbr", apply_tcp_congestion_bbr, rollback_tcp_congestion_bbr},
    {"disable_activity_history", apply_disable_activity_history,
     [](const fs::path& store) {
       return rollback_disable_activity_history(store, "disable_activity_history");
     }},
    {"disable_typing_personalization", apply_disable_typing_personalization,
     [](const fs::path& store) {
       return rollback_disable_typing_personalization(store, "disable_typing_personalization");
     }},
    {"classic_context_menu", apply_classic_context_menu,
     [](const fs::path& store) {
       return rollback_classic_context_menu(store, "classic_context_menu");
     }},
    {"disable_windows_search_service", apply_disable_windows_search_service,
     [](const fs::path& store) {
       return rollback_disable_windows_search_service(store, "disable_windows_search_service");
     }},
}};

// Linear scan over the 14 entries. The first match wins, and nullptr means the id has no own-logic
// entry points.
const EntryPoints* find_entry_points(std::string_view id) {
  for (const EntryPoints& entry : kEntryPoints) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// Merges the per-target lambdas into one visitor, so std::visit picks the lambda by the variant's
// active type.
template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
// Lets the lambdas' types be deduced from the braces, so Overloaded{...} needs no template
// arguments.
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

// Apply and rollback both return this text for an unknown id, so neither touches the store.
TweakOutcome unknown_tweak(const UnknownTweak& unknown) {
  return Fail("unknown tweak: " + unknown.id);
}

}  // namespace

// For an unknown id the view points into this route's own string. It must not outlive the route.
std::string_view TweakRoute::id() const {
  return std::visit(
      Overloaded{[](const UnknownTweak& unknown) -> std::string_view { return unknown.id; },
                 [](const PowerTweak* row) { return row->id; },
                 [](const OwnLogicRoute& own) { return own.row->id; },
                 [](const RegistryTweak* row) { return row->id; }},
      target);
}

// Power-setting rows always need rights, and unknown ids never do. The other two targets read
// their table row's flag.
bool TweakRoute::needs_admin() const {
  return std::visit(
      Overloaded{[](const UnknownTweak&) { return false; }, [](const PowerTweak*) { return true; },
                 [](const OwnLogicRoute& own) { return own.row->requires_admin; },
                 [](const RegistryTweak* row) { return row->requires_admin; }},
      target);
}

// Power rows are dispatched by id, and registry rows by the row itself, both to the table-level
// applier.
TweakOutcome TweakRoute::apply(const fs::path& store_path) const {
  return std::visit(
      Overloaded{[](const UnknownTweak& unknown) { return unknown_tweak(unknown); },
                 [&](const PowerTweak* row) { return apply_power_tweak(store_path, row->id); },
                 [&](const OwnLogicRoute& own) { return own.apply(store_path); },
                 [&](const RegistryTweak* row) { return apply_registry_tweak(*row, store_path); }},
      target);
}

// Mirrors apply case by case, so each target's rollback matches the code that applied it.
TweakOutcome TweakRoute::rollback(const fs::path& store_path) const {
  return std::visit(
      Overloaded{
          [](const UnknownTweak& unknown) { return unknown_tweak(unknown); },
          [&](const PowerTweak* row) { return rollback_power_tweak(store_path, row->id); },
          [&](const OwnLogicRoute& own) { return own.rollback(store_path); },
          [&](const RegistryTweak* row) { return rollback_registry_tweak(*row, store_path); }},
      target);
}

// The order decides ties: power table, then own logic, then registry table. An id in both the
// power and registry tables is routed as a power tweak.
TweakRoute route_of(std::string_view id) {
  if (const PowerTweak* row = find_power_tweak(id)) return {row};
  // A catalogue row without entry points in kEntryPoints is not taken here. Its id falls through
  // to the registry table, then to unknown.
  if (const SpecialTweak* row = find_special_tweak(id)) {
    if (const EntryPoints* entry = find_entry_points(id)) {
      return {OwnLogicRoute{row, entry->apply, entry->rollback}};
    }
  }
  if (const RegistryTweak* row = find_registry_tweak(id)) return {row};
  return {UnknownTweak{std::string(id)}};
}

}  // namespace zintrel
