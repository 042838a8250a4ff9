// Where a tweak id leads: the one table row that holds it, looked up once, so that the rights
// test, the apply and the rollback of one call all follow the same row.
//
// First match wins: the power-setting table, then the tweaks with their own logic (a row of the
// catalogue's table together with the engine's two entry points for it), then the registry tweak
// table; any other id is unknown.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "catalog/power_tweak_table.h"
#include "catalog/registry_tweak_table.h"
#include "catalog/special_tweak_table.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// An apply or a rollback that needs nothing but the store, against the system.
using StoreOperation = TweakOutcome (*)(const std::filesystem::path& store_path);

// A tweak with its own logic: its catalogue row and its two entry points. The rollbacks of the
// tweaks that can restore a snapshot saved under another id are always given their own.
struct OwnLogicRoute {
  const SpecialTweak* row;
  StoreOperation apply;
  StoreOperation rollback;
};

// An id no table holds, kept as it was asked for.
struct UnknownTweak {
  std::string id;
};

struct TweakRoute {
  std::variant<UnknownTweak, const PowerTweak*, OwnLogicRoute, const RegistryTweak*> target;

  // The id the route was resolved for.
  std::string_view id() const;

  // Every power-setting row needs administrator rights; a tweak with its own logic and a registry
  // row need them when their catalogue row says so; an unknown id needs none.
  bool needs_admin() const;

  // The row's apply or rollback against the store at `store_path`; for an unknown id
  // "unknown tweak: <id>", and nothing is touched. Neither writes an audit entry.
  [[nodiscard]] TweakOutcome apply(const std::filesystem::path& store_path) const;
  [[nodiscard]] TweakOutcome rollback(const std::filesystem::path& store_path) const;
};

// The route of `id`, compared byte for byte (case-sensitive, no trimming). Pure.
TweakRoute route_of(std::string_view id);

}  // namespace zintrel
