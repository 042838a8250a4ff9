// The two sequences every applier and every rollback follows. A tweak supplies only what is its
// own (how to read the current state into a snapshot, how to change and verify, how to restore
// and verify, and its text for a snapshot of the wrong kind); the order, the store's checks and
// the commits are here, so that the snapshot is on disk before Windows is touched and leaves the
// store only once Windows was restored.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "rollback/rollback_store.h"
#include "rollback/snapshot_entry.h"

namespace zintrel {

// The result of one apply or one rollback of a tweak: success, or an error text for the user.
// Every applier and every rollback returns one, and so does the engine for every id it routes.
using TweakOutcome = Status;

// Reads the current state of every target the tweak will change and builds its snapshot (absent
// values recorded as absent). Its error ends the apply before anything is recorded or changed.
using ReadCurrentState = std::function<Result<SnapshotEntry>()>;
// Makes the change and reads it back or verifies it.
using MakeChange = std::function<Status()>;
// Checks that the saved snapshot is of the kind the tweak records (failing with the tweak's own
// text), then restores the recorded state and verifies it.
using RestoreState = std::function<Status(const SnapshotEntry&)>;

// The apply sequence on a store the caller holds: read, save_snapshot (validation, overlap, the
// same-target rule, the commit), then change. Errors are the step's text unchanged. A failed
// change leaves the snapshot in the store, so the tweak counts as applied and its rollback puts
// back what was recorded.
[[nodiscard]] Status run_apply_sequence(LockedStore& locked, std::string_view tweak_id,
                                        const ReadCurrentState& read_current,
                                        const MakeChange& change);
// The same, opening the store first (its error is the result) and holding the lock until the
// change is verified.
[[nodiscard]] Status run_apply_sequence(const std::filesystem::path& store_path,
                                        std::string_view tweak_id,
                                        const ReadCurrentState& read_current,
                                        const MakeChange& change);

// The rollback sequence on a store the caller holds: get_snapshot ("no saved snapshot: the tweak
// does not appear to be applied"), validate_snapshot (its text), check_snapshot_overlap ("saved
// changes overlap this rollback target; review these legacy snapshots together before recovery.
// All originals were retained"), then `restore`; only when it succeeds is the id removed from
// `snapshots` and `owners` in a copy of the store and the copy committed (the commit's result).
// A failed restore leaves the snapshot in the store, so the rollback can be repeated.
[[nodiscard]] Status run_rollback_sequence(LockedStore& locked, std::string_view tweak_id,
                                           const RestoreState& restore);
// The same, opening the store first (its error is the result) and holding the lock throughout.
[[nodiscard]] Status run_rollback_sequence(const std::filesystem::path& store_path,
                                           std::string_view tweak_id, const RestoreState& restore);

// A RestoreState for a tweak that records one kind: a snapshot of another kind fails with
// `wrong_kind` (for example "unexpected snapshot type for a registry tweak"); otherwise `restore`
// gets the recorded alternative.
template <class Kind>
RestoreState restore_kind(std::string wrong_kind, std::function<Status(const Kind&)> restore) {
  return [wrong_kind = std::move(wrong_kind),
          restore = std::move(restore)](const SnapshotEntry& entry) -> Status {
    const Kind* recorded = entry.as<Kind>();
    if (recorded == nullptr) return Fail(wrong_kind);
    return restore(*recorded);
  };
}

}  // namespace zintrel
