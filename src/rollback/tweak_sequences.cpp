/*
 * Runs the two fixed orders a tweak follows against the locked rollback store. An apply reads the
 * current state, records it through save_snapshot, and only then calls the tweak's change. A
 * rollback fetches, validates and overlap-checks the saved snapshot and restores it; only then
 * does it drop the id from a copy of the store and commit that copy. The overloads that take a
 * path open the store themselves and keep the returned lock in a local for the whole sequence.
 */
#include "rollback/tweak_sequences.h"

#include "rollback/snapshot_validation.h"

namespace zintrel {
namespace fs = std::filesystem;

Status run_apply_sequence(LockedStore& locked, std::string_view tweak_id,
                          const ReadCurrentState& read_current, const MakeChange& change) {
  auto current = read_current();
  if (!current.ok()) return Fail(std::move(current).error());
  // When reading or saving fails, `change` is never called, so Windows is only touched once a
  // snapshot has been recorded.
  if (auto saved = save_snapshot(locked, tweak_id, std::move(current).value()); !saved.ok()) {
    return saved;
  }
  return change();
}

Status run_apply_sequence(const fs::path& store_path, std::string_view tweak_id,
                          const ReadCurrentState& read_current, const MakeChange& change) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  return run_apply_sequence(*locked, tweak_id, read_current, change);
}

Status run_rollback_sequence(LockedStore& locked, std::string_view tweak_id,
                             const RestoreState& restore) {
  const std::optional<SnapshotEntry> snapshot = get_snapshot(locked, tweak_id);
  if (!snapshot) return Fail("no saved snapshot: the tweak does not appear to be applied");
  if (auto valid = validate_snapshot(tweak_id, *snapshot); !valid.ok()) return valid;
  // The overlap check's own error text is dropped in favour of this one fixed message.
  if (!check_snapshot_overlap(locked, tweak_id, *snapshot).ok()) {
    return Fail(
        "saved changes overlap this rollback target; review these legacy snapshots together "
        "before recovery. All originals were retained");
  }
  if (auto restored = restore(*snapshot); !restored.ok()) return restored;

  Store next = locked.store();
  next.snapshots.erase(std::string(tweak_id));
  next.owners.erase(std::string(tweak_id));
  return commit_rollback_store(locked, std::move(next));
}

Status run_rollback_sequence(const fs::path& store_path, std::string_view tweak_id,
                             const RestoreState& restore) {
  auto locked = open_rollback_store(store_path);
  // `locked` lives until this call returns, so the lock is held across the restore and the commit.
  if (!locked.ok()) return Fail(std::move(locked).error());
  return run_rollback_sequence(*locked, tweak_id, restore);
}

}  // namespace zintrel
