// The other process of the rollback store tests. Modes:
//   open <store>          opens the store; prints "ok" or the error text (exit 0 or 1)
//   commit-steps <store>  opens the store, prints its process id, then for each input line
//                         commits the next store of kCommitSequence and prints "ok" or the
//                         error text
//   commit-loop <store>   opens the store, prints "started", commits the stores of
//                         kCommitSequence in turn until it is killed
//   toggle <store> <n>    n operations, each on the next of the toggle tweaks under one lock:
//                         checks that the registry agrees with the store, then rolls the tweak
//                         back when it has a snapshot and applies it otherwise; prints "done"
//                         and how many operations found the other process had been at work
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/utf.h"
#include "platform/arguments.h"
#include "platform/process.h"
#include "registry/registry_access.h"
#include "rollback/rollback_store.h"
#include "rollback/tweak_sequences.h"
#include "rollback_peer_cases.h"

namespace {

using namespace zintrel;
using zintrel::testing::ToggleTarget;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool read_line() {
  char buffer[64];
  return std::fgets(buffer, sizeof buffer, stdin) != nullptr;
}

int open_store(const std::filesystem::path& store) {
  auto locked = open_rollback_store(store);
  say(locked.ok() ? std::string("ok") : locked.error());
  return locked.ok() ? 0 : 1;
}

int commit_steps(const std::filesystem::path& store) {
  auto locked = open_rollback_store(store);
  if (!locked.ok()) {
    say(locked.error());
    return 1;
  }
  say(std::to_string(platform::current_process_id()));
  for (std::size_t step = 0; read_line(); ++step) {
    Status committed = commit_rollback_store(
        *locked, zintrel::testing::commit_sequence_store(step % zintrel::testing::kCommitSequence));
    say(committed.ok() ? std::string("ok") : committed.error());
  }
  return 0;
}

int commit_loop(const std::filesystem::path& store) {
  auto locked = open_rollback_store(store);
  if (!locked.ok()) {
    say(locked.error());
    return 1;
  }
  std::vector<Store> stores;
  for (std::size_t i = 0; i < zintrel::testing::kCommitSequence; ++i) {
    stores.push_back(zintrel::testing::commit_sequence_store(i));
  }
  say("started");
  for (std::size_t step = 0;; ++step) {
    if (Status committed = commit_rollback_store(*locked, stores[step % stores.size()]);
        !committed.ok()) {
      say(committed.error());
      return 1;
    }
  }
}

// The registry holds the applied value exactly while the store holds a snapshot, and the
// snapshot holds the original value the test set up: a lost or replaced snapshot breaks this.
Status check_agreement(const LockedStore& locked) {
  for (const ToggleTarget& target : zintrel::testing::toggle_targets()) {
    auto current =
        read_registry_value(target.row->hive, target.row->key_path, target.row->value_name);
    if (!current.ok()) return Fail(current.error());
    const std::optional<SnapshotEntry> snapshot = get_snapshot(locked, target.row->id);
    const RegistryValue& expected = snapshot ? target.row->value : target.original;
    if (*current != expected) {
      return Fail(std::string(target.row->id) + ": the registry does not match the store");
    }
    if (snapshot) {
      const RegistrySnapshot* recorded = snapshot->as<RegistrySnapshot>();
      if (recorded == nullptr || recorded->original_value != target.original) {
        return Fail(std::string(target.row->id) + ": the snapshot lost the original value");
      }
    }
  }
  return Ok();
}

std::set<std::string> applied_ids(const LockedStore& locked) {
  std::set<std::string> ids;
  for (const auto& [id, entry] : locked.store().snapshots) ids.insert(id);
  return ids;
}

// One operation; `last_seen` is what this process left in the store the time before, so that a
// change in between tells that the other process got its turn.
Status toggle_once(const ToggleTarget& target, const std::filesystem::path& store,
                   std::set<std::string>& last_seen, int& interleaved) {
  auto locked = open_rollback_store(store);
  if (!locked.ok()) return Fail(std::move(locked).error());
  if (applied_ids(*locked) != last_seen) ++interleaved;
  if (auto agreed = check_agreement(*locked); !agreed.ok()) return agreed;
  const RegistryTweak& row = *target.row;
  Status done =
      get_snapshot(*locked, row.id)
          ? run_rollback_sequence(
                *locked, row.id,
                restore_kind<RegistrySnapshot>("unexpected snapshot type for a registry tweak",
                                               [](const RegistrySnapshot& recorded) {
                                                 return restore_registry_snapshot(recorded);
                                               }))
          : run_apply_sequence(
                *locked, row.id,
                [&]() -> Result<SnapshotEntry> {
                  auto current = read_registry_value(row.hive, row.key_path, row.value_name);
                  if (!current.ok()) return Fail(std::move(current).error());
                  return SnapshotEntry(RegistrySnapshot{std::string(registry_hive_name(row.hive)),
                                                        std::string(row.key_path),
                                                        std::string(row.value_name), *current});
                },
                [&] {
                  return write_registry_value_verified(row.hive, row.key_path, row.value_name,
                                                       row.value);
                });
  last_seen = applied_ids(*locked);
  return done;
}

// Prints "done" and how many operations found the store changed by the other process.
int toggle(const std::filesystem::path& store, int count) {
  const auto& targets = zintrel::testing::toggle_targets();
  std::set<std::string> last_seen;
  int interleaved = 0;
  // A pause between operations, outside the lock, gives the other process its turns: without
  // one, whoever holds the lock takes it again before the other's next try.
  std::minstd_rand random(platform::current_process_id());
  std::uniform_int_distribution<int> pause_us(0, 8000);
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    const ToggleTarget& target = targets[static_cast<std::size_t>(i) % targets.size()];
    if (Status done = toggle_once(target, store, last_seen, interleaved); !done.ok()) {
      say("operation " + std::to_string(i) + ": " + done.error());
      return 1;
    }
  }
  say("done " + std::to_string(interleaved));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = platform::command_line_arguments(argc, argv);
  if (!arguments || arguments->size() < 3) {
    std::fputs("usage: rollback_store_peer_program <mode> <store> [count]\n", stderr);
    return 2;
  }
  const std::string& mode = (*arguments)[1];
  const std::filesystem::path store = path_from_utf8((*arguments)[2]);
  if (mode == "open") return open_store(store);
  if (mode == "commit-steps") return commit_steps(store);
  if (mode == "commit-loop") return commit_loop(store);
  if (mode == "toggle" && arguments->size() == 4) return toggle(store, std::stoi((*arguments)[3]));
  std::fputs("unknown mode\n", stderr);
  return 2;
}
