// The drift check: which applied tweaks a Windows update reverted, and whether the patch level
// moved since the last check. Two entry points share it: the command `check_update_drift` and the
// mode the logon task runs (`--check-drift`), which also audits and notifies.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "common/result.h"
#include "host/app_handle.h"
#include "update_watch/drift_rule.h"
#include "update_watch/patch_level.h"

namespace zintrel {

inline constexpr char kCheckDriftFlag[] = "--check-drift";

// What both entry points do once the applied ids and the current level are known: compares with
// the stored level, applies the drift rule to the registry table, and records the current level
// (a failure to record is ignored).
DriftCheckResult check_drift_against_stored_level(const std::filesystem::path& data_dir,
                                                  const std::set<std::string>& applied,
                                                  const PatchLevel& current);

// The body of `check_update_drift`, in the host's data folder. Errors: the data folder's text,
// the rollback store's text unchanged, "could not read the Windows patch level" (nothing is
// recorded then). Writes no audit entry and shows nothing.
[[nodiscard]] Result<DriftCheckResult> check_update_drift(const host::AppHandle& app);

// The `--check-drift` mode, in the folder from APPDATA, labelled "elevated" in crash reports.
// Exit code 1 with "could not read restore state: <error>" on standard error when the store
// cannot be read; otherwise 0, also when the level is unreadable (then silently) or the
// notification fails. Reverted tweaks are audited ("update-drift", "scheduled", "<n> tweak(s)
// reverted") and notified at every run that finds them. Never returns.
[[noreturn]] void run_check_drift();

}  // namespace zintrel
