/*
 * Runs the drift check from two entry points. Each gathers the data folder, the applied ids from
 * the rollback store and the current patch level, then hands them to
 * check_drift_against_stored_level. That function reads the previous level, compares the registry
 * table's live values, builds the reply and stores the current level. The command returns the
 * result or the first error it meets. The --check-drift mode installs a crash reporter, audits and
 * notifies when tweaks were reverted, and ends the process itself.
 */
#include "update_watch/drift_check.h"

#include "audit/audit_log.h"
#include "common/data_files.h"
#include "crash/crash_reporter.h"
#include "paths/data_dir.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "rollback/rollback_store.h"
#include "update_watch/drift_notification.h"
#include "update_watch/watch_state.h"

namespace zintrel {

DriftCheckResult check_drift_against_stored_level(const std::filesystem::path& data_dir,
                                                  const std::set<std::string>& applied,
                                                  const PatchLevel& current) {
  // Read before save_watch_state below overwrites the file. In the other order the current level
  // would be compared with itself, and windows_updated would always be false.
  const std::optional<PatchLevel> previous = load_watch_state(data_dir);
  const std::vector<TweakDrift> outcomes = find_reverted_tweaks(applied, registry_tweak_catalog());
  DriftCheckResult result = build_drift_check_result(previous, current, outcomes);
  // Rewritten at every check, also when the level did not move, so that the file always holds
  // this program's own record. A lost write only means the next check compares with the older
  // level.
  (void)save_watch_state(data_dir, current);
  return result;
}

Result<DriftCheckResult> check_update_drift(const host::AppHandle& app) {
  Result<std::filesystem::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  Result<std::set<std::string>> applied = applied_tweak_ids(*data_dir / kRollbackStoreFileName);
  if (!applied.ok()) return Fail(std::move(applied).error());
  const std::optional<PatchLevel> current = read_patch_level();
  // Returning here happens before check_drift_against_stored_level, so the stored level is left as
  // it was.
  if (!current) return Fail("could not read the Windows patch level");
  return check_drift_against_stored_level(*data_dir, *applied, *current);
}

void run_check_drift() {
  const std::filesystem::path data_dir = app_data_dir_from_env();
  install_crash_reporter(data_dir, "elevated");
  Result<std::set<std::string>> applied = applied_tweak_ids(data_dir / kRollbackStoreFileName);
  if (!applied.ok()) {
    platform::write_standard_error("could not read restore state: " + applied.error() + "\n");
    platform::exit_process_now(1);
  }
  const std::optional<PatchLevel> current = read_patch_level();
  // An unreadable level exits with 0, prints nothing and stores nothing, because the check is
  // never reached.
  if (!current) platform::exit_process_now(0);
  const DriftCheckResult result = check_drift_against_stored_level(data_dir, *applied, *current);
  // Only a nonzero count of differing rows is audited and notified. A failed notification is
  // dropped, and the exit code stays 0.
  if (const std::size_t count = result.reverted.size(); count != 0) {
    append_audit_entry("update-drift", "scheduled", true,
                       std::to_string(count) + " tweak(s) reverted");
    (void)show_drift_notification(count);
  }
  platform::exit_process_now(0);
}

}  // namespace zintrel
