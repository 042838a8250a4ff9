/*
 * Dispatches tweak applies and rollbacks by id. Each call resolves a TweakRoute once, then uses it
 * for the rights test and for the operation. apply_routed and rollback_routed are the only places
 * that run a tweak and write its audit entry. Single and batch commands decide between running
 * them here and launching an elevated instance with one of four flags. The elevated instance's
 * rows, defined at the end, reuse the same flags and call back into apply_tweak_by_id and
 * rollback_tweak_by_id.
 */
#include "tweaks/tweak_engine.h"

#include <unordered_set>

#include "audit/audit_log.h"
#include "paths/data_dir.h"
#include "tweaks/network_guard.h"
#include "tweaks/tweak_route.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// append_audit_entry takes an owned string, so the view is copied here.
void audit(const char* action, std::string_view id, const TweakOutcome& outcome) {
  append_audit_entry(action, std::string(id), outcome);
}

// Each flag is used both by the launcher below and by the matching ElevatedOperation row. A launch
// is only served when the two use the same constant.
constexpr char kApplyFlag[] = "--elevated-apply";
constexpr char kRollbackFlag[] = "--elevated-rollback";
constexpr char kApplyManyFlag[] = "--elevated-apply-many";
constexpr char kRollbackManyFlag[] = "--elevated-rollback-many";

// This is also the guard's rollback callback. A put-back apply therefore logs `tweak-reverted`
// before this call's caller logs `tweak-applied`.
TweakOutcome rollback_routed(const TweakRoute& route, const fs::path& store_path) {
  const TweakOutcome outcome = route.rollback(store_path);
  audit("tweak-reverted", route.id(), outcome);
  return outcome;
}

TweakOutcome apply_routed(const TweakRoute& route, const fs::path& store_path) {
  // The lambdas capture route and store_path by reference. They are safe only because the guard
  // calls them before returning.
  const TweakOutcome outcome = apply_with_network_guard(
      route.id(), [&] { return route.apply(store_path); },
      [&] { return rollback_routed(route, store_path); });
  // The entry records the guard's final outcome, which can be a failure even when the tweak's own
  // apply succeeded.
  audit("tweak-applied", route.id(), outcome);
  return outcome;
}

using PerTweak = TweakOutcome (*)(const TweakRoute& route, const fs::path& store_path);

// The batch split by rights, keeping the routes so each id is resolved only once.
struct RouteBatch {
  std::vector<TweakRoute> needs_admin;  // in input order
  std::vector<TweakRoute> no_admin;     // in input order
};

// Example: ids ["a", "b", "a"] yield routes for "a" and "b" only, each placed in needs_admin or
// no_admin by its route.
RouteBatch split_routes(const std::vector<std::string>& ids) {
  RouteBatch batch;
  // The views point into `ids`, which outlives this set for the whole call.
  std::unordered_set<std::string_view> seen;
  for (const std::string& id : ids) {
    // A duplicate is recognised by exact bytes. Each id is resolved and placed once, at its first
    // position.
    if (!seen.insert(id).second) continue;
    TweakRoute route = route_of(id);
    (route.needs_admin() ? batch.needs_admin : batch.no_admin).push_back(std::move(route));
  }
  return batch;
}

// Shared by apply_tweak and rollback_tweak. `in_process` and `flag` choose the direction.
Status run_one(const host::AppHandle& app, std::string_view id, const ElevationAccess& elevation,
               PerTweak in_process, const char* flag) {
  const TweakRoute route = route_of(id);
  if (!route.needs_admin() || elevation.is_elevated()) {
    // The store path is resolved only on the in-process branch. An elevated launch therefore does
    // not depend on the data folder here.
    auto store_path = rollback_store_path(app);
    if (!store_path.ok()) return Fail(std::move(store_path).error());
    return in_process(route, *store_path);
  }
  // The launcher's status is returned unchanged. The elevated instance writes the audit entry.
  return elevation.launch(ElevatedAction{flag, std::string(id)});
}

Result<std::vector<std::string>> run_batch(const host::AppHandle& app,
                                           const std::vector<std::string>& ids,
                                           const ElevationAccess& elevation, PerTweak in_process,
                                           const char* flag) {
  // Resolving the path first means a data folder failure fails the whole command before any tweak
  // runs.
  auto store_path = rollback_store_path(app);
  if (!store_path.ok()) return Fail(std::move(store_path).error());
  const RouteBatch batch = split_routes(ids);

  // Only failures are collected. An all-successful local run with no launch error returns an empty
  // list.
  std::vector<std::string> reply;
  const auto run_here = [&](const std::vector<TweakRoute>& routes) {
    for (const TweakRoute& route : routes) {
      // Example: route "x" failing with "boom" adds "x: boom". Later routes still run.
      if (auto outcome = in_process(route, *store_path); !outcome.ok()) {
        reply.push_back(std::string(route.id()) + ": " + outcome.error());
      }
    }
  };
  // Tweaks that need no rights run first, whichever order the ids came in. Local failure lines
  // therefore list no-admin ids before admin ids.
  run_here(batch.no_admin);
  if (!batch.needs_admin.empty()) {
    if (elevation.is_elevated()) {
      run_here(batch.needs_admin);
    } else {
      // The ids are table ids (an unknown id needs no rights), so none holds a comma.
      std::string payload;
      // Example: admin routes "a" and "b" give the payload "a,b".
      for (const TweakRoute& route : batch.needs_admin) {
        if (!payload.empty()) payload += ',';
        payload += route.id();
      }
      if (auto launched = elevation.launch(ElevatedAction{flag, std::move(payload)});
          !launched.ok()) {
        // Only the launch status is seen here. The elevated instance's per-tweak failures are not
        // added to this reply.
        reply.push_back(launched.error());
      }
    }
  }
  return reply;
}

}  // namespace

// The route is a temporary, and it lives until apply_routed returns. The id views taken from it
// stay valid for that call.
TweakOutcome apply_tweak_by_id(std::string_view id, const fs::path& store_path) {
  return apply_routed(route_of(id), store_path);
}

TweakOutcome rollback_tweak_by_id(std::string_view id, const fs::path& store_path) {
  return rollback_routed(route_of(id), store_path);
}

bool tweak_needs_admin(std::string_view id) { return route_of(id).needs_admin(); }

Result<fs::path> rollback_store_path(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(std::move(folder).error());
  return *folder / kRollbackStoreFileName;
}

// route.id() is copied into a string before `routes` is destroyed. For unknown ids the view points
// into the route itself.
TweakBatch split_tweak_batch(const std::vector<std::string>& ids) {
  TweakBatch batch;
  const RouteBatch routes = split_routes(ids);
  for (const TweakRoute& route : routes.needs_admin) batch.needs_admin.emplace_back(route.id());
  for (const TweakRoute& route : routes.no_admin) batch.no_admin.emplace_back(route.id());
  return batch;
}

Status apply_tweak(const host::AppHandle& app, std::string_view id,
                   const ElevationAccess& elevation) {
  // Binds the in-process apply to its single-id flag. rollback_tweak below binds the rollback to
  // its own flag in the same way.
  return run_one(app, id, elevation, apply_routed, kApplyFlag);
}

Status rollback_tweak(const host::AppHandle& app, std::string_view id,
                      const ElevationAccess& elevation) {
  return run_one(app, id, elevation, rollback_routed, kRollbackFlag);
}

Result<std::vector<std::string>> apply_tweaks(const host::AppHandle& app,
                                              const std::vector<std::string>& ids,
                                              const ElevationAccess& elevation) {
  // Batch apply with the many-ids flag. The rollback batch below mirrors it.
  return run_batch(app, ids, elevation, apply_routed, kApplyManyFlag);
}

Result<std::vector<std::string>> rollback_tweaks(const host::AppHandle& app,
                                                 const std::vector<std::string>& ids,
                                                 const ElevationAccess& elevation) {
  return run_batch(app, ids, elevation, rollback_routed, kRollbackManyFlag);
}

// Each row pairs a flag with work on the payload string. The optional members are left empty, and
// the work outcome's second member is default-built.
ElevatedOperation tweak_apply_row() {
  return {kApplyFlag, std::nullopt, std::nullopt,
          [](const ElevatedRunContext& context, const std::string& id) {
            // The elevated instance resolves the id again and writes the tweak's audit entry
            // through apply_tweak_by_id.
            return ElevatedWorkOutcome{apply_tweak_by_id(id, context.store_path), {}};
          }};
}

ElevatedOperation tweak_rollback_row() {
  return {kRollbackFlag, std::nullopt, std::nullopt,
          [](const ElevatedRunContext& context, const std::string& id) {
            return ElevatedWorkOutcome{rollback_tweak_by_id(id, context.store_path), {}};
          }};
}

ElevatedOperation tweak_apply_many_row() {
  return {kApplyManyFlag, std::nullopt, std::nullopt,
          [](const ElevatedRunContext& context, const std::string& ids) {
            // for_each_listed_id runs the tweak for each id in the comma-joined payload that
            // run_batch built. The lambda captures `context` by reference and is used only inside
            // that call.
            return ElevatedWorkOutcome{for_each_listed_id(ids,
                                                          [&](const std::string& id) {
                                                            return apply_tweak_by_id(
                                                                id, context.store_path);
                                                          }),
                                       {}};
          }};
}

ElevatedOperation tweak_rollback_many_row() {
  return {kRollbackManyFlag, std::nullopt, std::nullopt,
          [](const ElevatedRunContext& context, const std::string& ids) {
            // Same as the apply batch row, with rollback_tweak_by_id for each listed id.
            return ElevatedWorkOutcome{for_each_listed_id(ids,
                                                          [&](const std::string& id) {
                                                            return rollback_tweak_by_id(
                                                                id, context.store_path);
                                                          }),
                                       {}};
          }};
}

}  // namespace zintrel
