// The rollback store: `rollback_store.json` in the data folder, holding for every applied tweak
// the state of Windows it replaced, and the game session that owns the gaming preset.
//
// A tweak is applied exactly while the store holds a snapshot under its id. Every operation
// opens the store under its lock and checks every snapshot before anything else happens; every
// change works on a copy and commits the copy atomically (temporary file beside the store,
// flushed, moved over it with write-through), so a failed commit leaves both the file and the
// held store as they were. Nothing is cached between operations.
//
// The store never decides where it lives: every operation takes the store's path (the data
// folder joined with `rollback_store.json`).
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/json_read.h"
#include "common/result.h"
#include "platform/files.h"
#include "rollback/snapshot_entry.h"

namespace zintrel {

// The content of `rollback_store.json`. Keys are tweak ids, compared byte for byte; the maps'
// iteration order is unspecified.
struct Store {
  // The previous state recorded for each applied tweak.
  std::unordered_map<std::string, SnapshotEntry> snapshots;
  // The SessionOwnerToken of the game session that owns a preset; only ever `turbo_gaming`, and
  // only together with its snapshot.
  std::unordered_map<std::string, std::string> owners;
};

// The file form: two-space indent, `snapshots` first (`{}` when empty), `owners` left out when
// empty, each map in its iteration order, no line break after the final brace. Fails only when
// a text is not valid UTF-8.
[[nodiscard]] Result<std::string> serialize_rollback_store(const Store& store);

// Reads the file form. The two members may come in any order and unknown members are ignored;
// `snapshots` is required, `owners` optional (absent or null is empty). A member named twice is
// a fault; inside either map an id given twice keeps its last value. Faults carry the reader's
// description and position. Checks no invariant (that is the open's job).
[[nodiscard]] JsonResult<Store> parse_rollback_store(std::string_view bytes);

class LockedStore;
[[nodiscard]] Result<LockedStore> open_rollback_store(const std::filesystem::path& store_path);
[[nodiscard]] Status commit_rollback_store(LockedStore& locked, Store next);

// What every apply, rollback and reader holds while it works: the store's path, the store as
// read (or as last committed through this object), and the handle that holds the exclusive lock.
// Move-only; destroying it closes the handle, which releases the lock. There is no other unlock.
// While one is alive, opening the store again in this same process waits like any other opener
// and fails after 15 s: whoever holds a LockedStore works through it.
class LockedStore {
 public:
  LockedStore(LockedStore&&) noexcept = default;
  LockedStore& operator=(LockedStore&&) noexcept = default;
  LockedStore(const LockedStore&) = delete;
  LockedStore& operator=(const LockedStore&) = delete;
  ~LockedStore() = default;

  const std::filesystem::path& path() const { return path_; }
  const Store& store() const { return store_; }

 private:
  friend Result<LockedStore> open_rollback_store(const std::filesystem::path& store_path);
  friend Status commit_rollback_store(LockedStore& locked, Store next);

  LockedStore(std::filesystem::path path, Store store, platform::File lock)
      : path_(std::move(path)), store_(std::move(store)), lock_(std::move(lock)) {}

  std::filesystem::path path_;
  Store store_;
  platform::File lock_;
};

// Takes the lock (store_lock.h), reads the store and checks it. No file is an empty store.
// Errors, in the order they are met:
//  "invalid rollback store path" (no file name to take a folder from);
//  "could not create rollback directory: <system error>";
//  the lock's errors (store_lock.h);
//  "could not read rollback store: <system error>" (anything but a missing file; a link at the
//    store's name is refused, code 1920);
//  "rollback store is damaged; no changes were made: <fault> at line <L> column <C>" (an empty
//    file too);
//  the text of validate_snapshot for the first snapshot refused;
//  "rollback store has an invalid session ownership record; no changes were made" for an owner
//    whose key is not `turbo_gaming`, whose snapshot is missing, or whose token is malformed.
// Every failure after the lock file was opened closes it again.
[[nodiscard]] Result<LockedStore> open_rollback_store(const std::filesystem::path& store_path);

// Writes `next` as the new file: serialised, written in full into a file created new beside the
// store (`<store>.<process id>.<counter>.tmp`, never through a link), flushed, closed and moved
// over the store with write-through. On success `locked` holds `next`; on failure the store file
// and `locked` keep their previous content, the temporary file is deleted (a leftover under the
// same name fails this commit and is deleted with it), and the error is
// "could not commit rollback store; system changes were not started or recovery data was
// retained: <cause>".
[[nodiscard]] Status commit_rollback_store(LockedStore& locked, Store next);

// Records a tweak's snapshot before anything changes, and commits. Refuses with the text of
// validate_snapshot, then with that of check_snapshot_overlap. When the id already has a
// snapshot with the very same targets, nothing is written and the stored one (the state before
// the first apply) stays; with other targets the error is "this tweak already has a snapshot for
// another target; restore it before applying again". Otherwise the commit's result.
[[nodiscard]] Status save_snapshot(LockedStore& locked, std::string_view tweak_id,
                                   SnapshotEntry entry);

// Refuses a snapshot sharing a target key (snapshot_targets) with the snapshot of another id:
// "this change overlaps <other id>; restore that change first so each original remains
// recoverable". A snapshot stored under the same id never counts.
[[nodiscard]] Status check_snapshot_overlap(const LockedStore& locked, std::string_view tweak_id,
                                            const SnapshotEntry& entry);

// A copy of the snapshot saved under the id, or nullopt.
std::optional<SnapshotEntry> get_snapshot(const LockedStore& locked, std::string_view tweak_id);

// Removes the owner record of `turbo_gaming` and commits; succeeds without writing when there is
// none.
[[nodiscard]] Status clear_session_owner(LockedStore& locked);

// The ids that have a snapshot, read under the lock; the open's error text unchanged.
[[nodiscard]] Result<std::set<std::string>> applied_tweak_ids(
    const std::filesystem::path& store_path);

// Whether the store holds a snapshot for the id. Any failure to open the store, a lock busy for
// 15 s included, answers false.
bool is_tweak_applied(const std::filesystem::path& store_path, std::string_view tweak_id);

}  // namespace zintrel
