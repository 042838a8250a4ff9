#include "rollback/rollback_store.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#include "common/json.h"
#include "platform/process.h"
#include "rollback/session_owner_token.h"
#include "rollback/snapshot_validation.h"
#include "rollback/store_lock.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPresetId = "turbo_gaming";
constexpr std::string_view kCommitFailed =
    "could not commit rollback store; system changes were not started or recovery data was "
    "retained: ";

// Counts the commits of this process, so that no two of them share a temporary file.
std::atomic<std::uint64_t> commit_counter{0};

Status commit_failure(std::string_view cause) {
  return Fail(std::string(kCommitFailed) + std::string(cause));
}

// `rollback_store.json.<pid>.<counter>.tmp`: the store's path with its extension replaced.
fs::path temporary_path(const fs::path& store_path, std::uint64_t counter) {
  fs::path temporary = store_path;
  temporary.replace_extension("json." + std::to_string(platform::current_process_id()) + "." +
                              std::to_string(counter) + ".tmp");
  return temporary;
}

// A bare file name lives in the current folder, which exists; there is nothing to create.
SysStatus create_parent(const fs::path& store_path) {
  const fs::path parent = store_path.parent_path();
  if (parent.empty()) return {};
  return platform::create_directories(parent);
}

Status write_temporary(const fs::path& temporary, std::string_view bytes) {
  // Created new: a leftover under this name fails the commit instead of being reused, and
  // nothing planted at the name is ever written through.
  auto file =
      platform::File::open(temporary, {platform::Access::write, platform::Disposition::create_new,
                                       /*follow_links=*/false});
  if (!file.ok()) return Fail(file.error().text());
  if (auto written = file->write_all(bytes); !written.ok()) return Fail(written.error().text());
  if (auto flushed = file->flush(); !flushed.ok()) return Fail(flushed.error().text());
  file->close();
  return Ok();
}

JsonResult<std::unordered_map<std::string, SnapshotEntry>> parse_snapshots(const JsonValue& value) {
  auto map = JsonObjectReader::open(value, "a map", {}, DuplicateKeys::last_wins);
  if (!map.ok()) return Fail(std::move(map).error());
  std::unordered_map<std::string, SnapshotEntry> snapshots;
  for (const JsonMember& member : value.members()) {
    auto entry = deserialize_snapshot_entry(member.value);
    if (!entry.ok()) return Fail(std::move(entry).error());
    snapshots.insert_or_assign(member.key, std::move(entry).value());
  }
  return snapshots;
}

JsonResult<std::unordered_map<std::string, std::string>> parse_owners(const JsonValue& value) {
  auto map = JsonObjectReader::open(value, "a map", {}, DuplicateKeys::last_wins);
  if (!map.ok()) return Fail(std::move(map).error());
  std::unordered_map<std::string, std::string> owners;
  for (const JsonMember& member : value.members()) {
    auto token = json_string(member.value);
    if (!token.ok()) return Fail(std::move(token).error());
    owners.insert_or_assign(member.key, std::move(token).value());
  }
  return owners;
}

Status check_owners(const Store& store) {
  for (const auto& [id, token] : store.owners) {
    if (id != kPresetId || !store.snapshots.contains(id) ||
        !parse_session_owner_token(token).ok()) {
      return Fail("rollback store has an invalid session ownership record; no changes were made");
    }
  }
  return Ok();
}

}  // namespace

Result<std::string> serialize_rollback_store(const Store& store) {
  Json snapshots = Json::object();
  for (const auto& [id, entry] : store.snapshots) snapshots[id] = serialize_snapshot_entry(entry);
  Json file = Json::object();
  file["snapshots"] = std::move(snapshots);
  if (!store.owners.empty()) {
    Json owners = Json::object();
    for (const auto& [id, token] : store.owners) owners[id] = token;
    file["owners"] = std::move(owners);
  }
  return write_json(file, JsonLayout::indented);
}

JsonResult<Store> parse_rollback_store(std::string_view bytes) {
  auto document = parse_json(bytes);
  if (!document.ok()) return Fail(std::move(document).error());
  auto record = JsonObjectReader::open(*document, "struct Store", {"snapshots", "owners"});
  if (!record.ok()) return Fail(std::move(record).error());

  Store store;
  auto snapshots_value = record->required("snapshots");
  if (!snapshots_value.ok()) return Fail(std::move(snapshots_value).error());
  auto snapshots = parse_snapshots(**snapshots_value);
  if (!snapshots.ok()) return Fail(std::move(snapshots).error());
  store.snapshots = std::move(snapshots).value();

  if (const JsonValue* owners_value = record->find("owners");
      owners_value != nullptr && !owners_value->is_null()) {
    auto owners = parse_owners(*owners_value);
    if (!owners.ok()) return Fail(std::move(owners).error());
    store.owners = std::move(owners).value();
  }
  return store;
}

Result<LockedStore> open_rollback_store(const fs::path& store_path) {
  if (!store_path.has_filename()) return Fail("invalid rollback store path");
  if (auto created = create_parent(store_path); !created.ok()) {
    return Fail("could not create rollback directory: " + created.error().text());
  }
  auto lock = lock_rollback_store(rollback_lock_path(store_path));
  if (!lock.ok()) return Fail(std::move(lock).error());

  // From here every early return drops `lock`, which releases the lock.
  Store store;
  auto bytes = platform::read_file(store_path, /*follow_links=*/false);
  if (bytes.ok()) {
    auto parsed = parse_rollback_store(*bytes);
    if (!parsed.ok()) {
      return Fail("rollback store is damaged; no changes were made: " + parsed.error().text());
    }
    store = std::move(parsed).value();
    for (const auto& [id, entry] : store.snapshots) {
      if (auto valid = validate_snapshot(id, entry); !valid.ok()) {
        return Fail(std::move(valid).error());
      }
    }
    if (auto owners = check_owners(store); !owners.ok()) return Fail(std::move(owners).error());
  } else if (!bytes.error().is_not_found()) {
    return Fail("could not read rollback store: " + bytes.error().text());
  }
  return LockedStore(store_path, std::move(store), std::move(lock).value());
}

Status commit_rollback_store(LockedStore& locked, Store next) {
  if (auto created = create_parent(locked.path_); !created.ok()) {
    return commit_failure(created.error().text());
  }
  auto bytes = serialize_rollback_store(next);
  if (!bytes.ok()) return commit_failure(bytes.error());

  const fs::path temporary = temporary_path(locked.path_, commit_counter.fetch_add(1));
  Status moved = write_temporary(temporary, *bytes);
  if (moved.ok()) {
    if (auto replaced = platform::replace_file(temporary, locked.path_); !replaced.ok()) {
      moved = Fail(replaced.error().text());
    }
  }
  if (!moved.ok()) {
    (void)platform::remove_file(temporary);
    return commit_failure(moved.error());
  }
  locked.store_ = std::move(next);
  return Ok();
}

Status save_snapshot(LockedStore& locked, std::string_view tweak_id, SnapshotEntry entry) {
  if (auto valid = validate_snapshot(tweak_id, entry); !valid.ok()) return valid;
  if (auto separate = check_snapshot_overlap(locked, tweak_id, entry); !separate.ok()) {
    return separate;
  }
  const auto stored = locked.store().snapshots.find(std::string(tweak_id));
  if (stored != locked.store().snapshots.end()) {
    // The stored snapshot holds the state before the first apply; applying again must not
    // replace it with the already changed state.
    if (snapshot_targets(stored->second) == snapshot_targets(entry)) return Ok();
    return Fail(
        "this tweak already has a snapshot for another target; restore it before applying again");
  }
  Store next = locked.store();
  next.snapshots.insert_or_assign(std::string(tweak_id), std::move(entry));
  return commit_rollback_store(locked, std::move(next));
}

Status check_snapshot_overlap(const LockedStore& locked, std::string_view tweak_id,
                              const SnapshotEntry& entry) {
  const std::vector<std::string> targets = snapshot_targets(entry);
  for (const auto& [id, other] : locked.store().snapshots) {
    if (id == tweak_id) continue;
    for (const std::string& key : snapshot_targets(other)) {
      if (std::find(targets.begin(), targets.end(), key) != targets.end()) {
        return Fail("this change overlaps " + id +
                    "; restore that change first so each original remains recoverable");
      }
    }
  }
  return Ok();
}

std::optional<SnapshotEntry> get_snapshot(const LockedStore& locked, std::string_view tweak_id) {
  const auto found = locked.store().snapshots.find(std::string(tweak_id));
  if (found == locked.store().snapshots.end()) return std::nullopt;
  return found->second;
}

Status clear_session_owner(LockedStore& locked) {
  if (!locked.store().owners.contains(std::string(kPresetId))) return Ok();
  Store next = locked.store();
  next.owners.erase(std::string(kPresetId));
  return commit_rollback_store(locked, std::move(next));
}

Result<std::set<std::string>> applied_tweak_ids(const fs::path& store_path) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  std::set<std::string> ids;
  for (const auto& [id, entry] : locked->store().snapshots) ids.insert(id);
  return ids;
}

bool is_tweak_applied(const fs::path& store_path, std::string_view tweak_id) {
  auto locked = open_rollback_store(store_path);
  return locked.ok() && locked->store().snapshots.contains(std::string(tweak_id));
}

}  // namespace zintrel
