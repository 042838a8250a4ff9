#include "app/elevated_operations.h"

#include <array>

#include "drivers/driver_updates.h"
#include "drives/disk_optimize.h"
#include "rollback/session_owner_token.h"
#include "scheduledtasks/scheduled_tasks.h"
#include "securedefrag/secure_defrag.h"
#include "special_tweaks/gaming_preset.h"
#include "startup/startup_items.h"
#include "sysrepair/system_repair.h"
#include "tweaks/tweak_engine.h"
#include "update_watch/drift_watch_task.h"

namespace zintrel {
namespace {

using Run = std::function<ElevatedWorkOutcome(const ElevatedRunContext&, const std::string&)>;

ElevatedWorkOutcome done(Status result) { return {std::move(result), {}}; }

// A row whose work comes with a later part of the program: it fails, and its entry (where the
// row has one) records that.
Run not_available(std::string_view flag) {
  return [flag](const ElevatedRunContext&, const std::string&) {
    return done(Fail(operation_not_available(flag)));
  };
}

// The session rows check their token before anything is touched, and write no audit entry of
// their own. The flag the preset returns does not reach the exit code: the watcher that launched
// the instance learns the outcome from the owner record.
ElevatedWorkOutcome session_apply(const ElevatedRunContext& context, const std::string& token) {
  if (auto valid = parse_session_owner_token(token); !valid.ok()) return done(valid);
  auto applied = apply_turbo_gaming(context.store_path, token);
  return done(applied.ok() ? Ok() : Status(Fail(std::move(applied).error())));
}

ElevatedWorkOutcome session_rollback(const ElevatedRunContext& context, const std::string& token) {
  if (auto valid = parse_session_owner_token(token); !valid.ok()) return done(valid);
  auto restored = rollback_turbo_gaming_session(context.store_path, token);
  return done(restored.ok() ? Ok() : Status(Fail(std::move(restored).error())));
}

ElevatedWorkOutcome apply_one(const ElevatedRunContext& context, const std::string& id) {
  return done(apply_tweak_by_id(id, context.store_path));
}

ElevatedWorkOutcome rollback_one(const ElevatedRunContext& context, const std::string& id) {
  return done(rollback_tweak_by_id(id, context.store_path));
}

ElevatedWorkOutcome apply_many(const ElevatedRunContext& context, const std::string& ids) {
  return done(for_each_listed_id(ids, [&](const std::string& id) {
    return apply_tweak_by_id(id, context.store_path);
  }));
}

ElevatedWorkOutcome rollback_many(const ElevatedRunContext& context, const std::string& ids) {
  return done(for_each_listed_id(ids, [&](const std::string& id) {
    return rollback_tweak_by_id(id, context.store_path);
  }));
}

ElevatedWorkOutcome drift_watch(const ElevatedRunContext&, const std::string& payload) {
  const std::optional<bool> enabled = parse_drift_watch_payload(payload);
  if (!enabled) return done(Fail("invalid update watch action"));
  return done(set_drift_watch_task(*enabled));
}

}  // namespace

std::span<const ElevatedOperation> elevated_operation_table() {
  static const std::array<ElevatedOperation, 17> table = {{
      {"--elevated-task", "scheduled-task-change", std::nullopt,
       [](const ElevatedRunContext&, const std::string& payload) {
         return done(change_scheduled_task_elevated(payload));
       }},
      {"--elevated-apply", std::nullopt, std::nullopt, apply_one},
      system_repair_row(),
      {"--elevated-startup", "startup-change", std::nullopt,
       [](const ElevatedRunContext&, const std::string& payload) {
         return done(change_startup_item_elevated(payload));
       }},
      {"--elevated-cleanup", "cleanup", std::nullopt, not_available("--elevated-cleanup")},
      disk_optimize_row(),
      {"--elevated-rollback", std::nullopt, std::nullopt, rollback_one},
      {"--elevated-gpupower", "gpu-power-limit", std::nullopt, not_available("--elevated-gpupower")},
      {"--elevated-apply-many", std::nullopt, std::nullopt, apply_many},
      {"--elevated-cleanup-sel", std::nullopt, std::nullopt, not_available("--elevated-cleanup-sel")},
      {"--elevated-memorypurge", "memory-purge", std::nullopt, not_available("--elevated-memorypurge")},
      {"--elevated-drift-watch", std::nullopt, std::nullopt, drift_watch},
      driver_update_row(),
      secure_defrag_row(),
      {"--elevated-session-apply", std::nullopt, std::nullopt, session_apply},
      {"--elevated-rollback-many", std::nullopt, std::nullopt, rollback_many},
      {"--elevated-session-rollback", std::nullopt, std::nullopt, session_rollback},
  }};
  return table;
}

}  // namespace zintrel
