#include "app/elevated_operations.h"

#include <array>

#include "cleanup/cleanup_runs.h"
#include "drivers/driver_updates.h"
#include "drives/disk_optimize.h"
#include "gpupower/gpu_power.h"
#include "memory/standby_purge.h"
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

ElevatedWorkOutcome done(Status result) { return {std::move(result), {}}; }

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

}  // namespace

std::span<const ElevatedOperation> elevated_operation_table() {
  static const std::array<ElevatedOperation, 17> table = {{
      scheduled_task_change_row(),
      tweak_apply_row(),
      system_repair_row(),
      startup_change_row(),
      cleanup_row(),
      disk_optimize_row(),
      tweak_rollback_row(),
      gpu_power_row(),
      tweak_apply_many_row(),
      cleanup_selected_row(),
      memory_purge_row(),
      drift_watch_row(),
      driver_update_row(),
      secure_defrag_row(),
      {"--elevated-session-apply", std::nullopt, std::nullopt, session_apply},
      tweak_rollback_many_row(),
      {"--elevated-session-rollback", std::nullopt, std::nullopt, session_rollback},
  }};
  return table;
}

bool is_elevated_operation_flag(std::string_view text) {
  return find_elevated_operation(elevated_operation_table(), text) != nullptr;
}

}  // namespace zintrel
