// The tweak engine: applies and rolls back tweaks by id, one or many, in this process or through
// one elevated instance of the program, and writes one audit entry for every apply and every
// rollback it runs. It keeps no state: what is applied is what the rollback store says, and every
// applier and rollback opens the store itself.
//
// Each call resolves its id once (route_of, tweaks/tweak_route.h), first match winning: the
// power-setting table, then the tweaks with their own logic, then the registry tweak table; any
// other id is unknown ("unknown tweak: <id>"). The rights test, the apply and the rollback of the
// call all follow that one route.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_files.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "elevation/launch_elevated.h"
#include "host/app_handle.h"
#include "platform/process.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// Applies the tweak in this process and records `tweak-applied` in the audit log (failure: the
// error text as detail), on every path, an unknown id included. `network_latency` and
// `tcp_congestion_bbr` run inside the network guard, which may roll the tweak back at once and
// turn the outcome into a failure. Called by the command bodies and by the elevated instance.
[[nodiscard]] TweakOutcome apply_tweak_by_id(std::string_view id,
                                             const std::filesystem::path& store_path);

// Rolls the tweak back in this process (no network probe) and records `tweak-reverted` in the
// same way.
[[nodiscard]] TweakOutcome rollback_tweak_by_id(std::string_view id,
                                                const std::filesystem::path& store_path);

// Whether changing the tweak needs administrator rights: every row of the power-setting table;
// the catalogue row's flag for the tweaks with their own logic and for the registry rows; false
// for an unknown id. Pure.
bool tweak_needs_admin(std::string_view id);

// The data folder joined with `rollback_store.json`, or "could not resolve the app data folder: "
// and the host's error.
[[nodiscard]] Result<std::filesystem::path> rollback_store_path(const host::AppHandle& app);

struct TweakBatch {
  std::vector<std::string> needs_admin;  // in input order
  std::vector<std::string> no_admin;     // in input order
};

// Splits ids by tweak_needs_admin, keeping only the first occurrence of each id (byte for byte).
TweakBatch split_tweak_batch(const std::vector<std::string>& ids);

// The body of the command `apply_tweak`. A tweak that needs no rights, or any tweak while the
// process is elevated, is applied here against the store in the data folder; otherwise one
// elevated instance runs `--elevated-apply <id>` and the launcher's text is the error, unchanged.
// The elevated instance writes the audit entry; a declined consent prompt leaves none.
[[nodiscard]] Status apply_tweak(const host::AppHandle& app, std::string_view id,
                                 const ElevationAccess& elevation = {});

// The body of `rollback_tweak`: as apply_tweak, with `--elevated-rollback`.
[[nodiscard]] Status rollback_tweak(const host::AppHandle& app, std::string_view id,
                                    const ElevationAccess& elevation = {});

// The body of `apply_tweaks`. The store path is built first (its failure fails the command before
// any tweak is touched); then, duplicates dropped, the ids that need no rights are applied here
// in order, and the ids that need rights are applied here too when the process is elevated, else
// handed together to one elevated instance (`--elevated-apply-many`, ids joined with ","). The
// reply lists "<id>: <error>" for every tweak that failed here, in processing order, then the
// launcher's text unchanged when the elevated instance failed. A failed tweak never stops the
// batch.
[[nodiscard]] Result<std::vector<std::string>> apply_tweaks(const host::AppHandle& app,
                                                            const std::vector<std::string>& ids,
                                                            const ElevationAccess& elevation = {});

// The body of `rollback_tweaks`: as apply_tweaks, with `--elevated-rollback-many`.
[[nodiscard]] Result<std::vector<std::string>> rollback_tweaks(
    const host::AppHandle& app, const std::vector<std::string>& ids,
    const ElevationAccess& elevation = {});

// The elevated instance's rows of the four launches above. `--elevated-apply` and
// `--elevated-rollback` run apply_tweak_by_id and rollback_tweak_by_id on the payload as the id,
// against the instance's store; the two batch rows run them on every id of the payload's list
// (for_each_listed_id). No row writes an entry of its own: each tweak records its own.
ElevatedOperation tweak_apply_row();
ElevatedOperation tweak_rollback_row();
ElevatedOperation tweak_apply_many_row();
ElevatedOperation tweak_rollback_many_row();

}  // namespace zintrel
