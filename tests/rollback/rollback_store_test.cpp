/*
 * Tests the rollback store: the JSON form it reads and writes, its refusal of damaged or
 * inconsistent files (leaving file and lock as they were), the exclusive lock and how long an open
 * waits for it, commits through a temporary file that then replaces the store, and the apply and
 * rollback sequences built on it. Each test works in a fresh scratch folder from the fixture, with
 * the store one folder below it. Tests that need a second process start
 * rollback_store_peer_program through Peer and exchange lines with it on its standard input and
 * output. Outside Windows the fixture also sets ZINTREL_SIM_ROOT to a folder inside the scratch
 * folder for the test's lifetime.
 */
#include "rollback/rollback_store.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/utf.h"
#include "platform/files.h"
#include "platform/process.h"
#include "registry/registry_access.h"
#include "rollback/store_lock.h"
#include "rollback/tweak_sequences.h"
#include "rollback_peer_cases.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::row_snapshot;

// The open error for a file that cannot be read as a store; the tests below expect the reader's
// own message with its line and column after this prefix.
constexpr char kDamaged[] = "rollback store is damaged; no changes were made: ";
constexpr char kBadOwner[] =
    "rollback store has an invalid session ownership record; no changes were made";
// The prefix of a failed commit; the cause of the failure follows it.
constexpr char kCommitFailed[] =
    "could not commit rollback store; system changes were not started or recovery data was "
    "retained: ";
// The full text an open gives once it has waited kRollbackLockPatience for a lock held elsewhere;
// a peer process and a second open in this process both give this same text.
constexpr char kBusy[] =
    "another change is in progress or the rollback lock is unavailable: lock acquisition failed "
    "because the operation would block";
// An owner record that the store accepts for turbo_gaming while turbo_gaming's snapshot is
// present.
constexpr char kToken[] = "gs-4242-1700000000-1700000000123456789-1";

// A composite of two registry values and a power scheme. The refused-save cases show it
// overlapping disable_game_dvr, priority_separation and power_plan_performance.
SnapshotEntry turbo_gaming_snapshot() {
  return SnapshotEntry::Composite{{
      RegistrySnapshot{"HKCU", "System\\GameConfigStore", "GameDVR_Enabled", std::nullopt},
      RegistrySnapshot{"HKLM", "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                       "Win32PrioritySeparation", RegistryValue::dword(2)},
      SnapshotEntry::PowerScheme{"381b4222-f694-41f0-9685-ff5bb260df2e"},
  }};
}

// Only the interface name varies, so two calls with different names give the same tweak two
// different targets.
SnapshotEntry dns_snapshot(std::string interface) {
  return SnapshotEntry::Dns{std::move(interface), {}, true};
}

// The JSON of a registry-table snapshot as the store writes it inside `snapshots`.
std::string row_json(std::string_view id, std::string_view original) {
  const RegistryTweak* row = find_registry_tweak(id);
  std::string path;
  // Each backslash in the key path is doubled because the store writes the path as a JSON string,
  // so A\B becomes "A\\B". `original` is pasted in unchanged, so callers pass raw JSON such as
  // {"Dword": 1} or null.
  for (const char c : row->key_path) path += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "{\"kind\": \"Registry\", \"hive\": \"" + std::string(registry_hive_name(row->hive)) +
         "\", \"path\": \"" + path + "\", \"name\": \"" + std::string(row->value_name) +
         "\", \"original_value\": " + std::string(original) + "}";
}

// A commit writes a .tmp file beside the store before the move, so a .tmp file found after a
// commit is a leftover.
std::vector<fs::path> temporary_files(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".tmp") found.push_back(entry.path());
  }
  return found;
}

// Compares only the two maps, so two stores with the same snapshots and owners count as the same.
bool same_store(const Store& a, const Store& b) {
  return a.snapshots == b.snapshots && a.owners == b.owners;
}

// The second process: a rollback_store_peer_program in one of its modes, talked to by lines.
class Peer {
 public:
  // Standard input and output are piped so that lines can be exchanged; standard error is
  // inherited, so the peer's usage and error text reach the test log. If the spawn fails, the
  // failure is reported and child_ keeps its default state.
  Peer(const std::string& mode, const fs::path& store, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{mode, path_to_utf8(store)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    platform::SpawnOptions options;
    options.streams = {platform::ChildStream::piped, platform::ChildStream::piped,
                       platform::ChildStream::inherited};
    auto child = platform::ChildProcess::spawn(
        testing::sibling_program("rollback_store_peer_program"), arguments, options);
    EXPECT_TRUE(child.ok()) << child.error().text();
    if (child.ok()) child_ = std::move(child).value();
  }

  // The next line the peer printed, without its line break; empty once its output ended.
  std::string line() {
    // Reads one byte at a time so that nothing past the line break is consumed. A dropped carriage
    // return lets CRLF endings compare equal. End of output or a read error ends the line with
    // whatever was read.
    std::string text;
    char byte;
    while (child_.standard_output().is_open()) {
      auto got = child_.standard_output().read(&byte, 1);
      if (!got.ok() || *got == 0 || byte == '\n') break;
      if (byte != '\r') text += byte;
    }
    return text;
  }

  void send(const std::string& line) {
    // The line break matters: commit-steps commits once for each line it reads.
    ASSERT_TRUE(child_.standard_input().write_all(line + "\n").ok());
  }

  platform::ChildProcess& child() { return child_; }

  // Ends its input and waits for it.
  std::int32_t finish() {
    // Closing the input makes the peer's read_line fail, which ends the commit-steps loop. If the
    // wait fails, -1000 is returned, which no test expects.
    child_.standard_input().close();
    auto code = child_.wait();
    EXPECT_TRUE(code.ok()) << code.error().text();
    return code.value_or(-1000);
  }

 private:
  platform::ChildProcess child_;
};

class RollbackStoreTest : public ::testing::Test {
 protected:
  // One folder deeper than the scratch folder, so that opening has a folder to create.
  fs::path folder() const { return dir_.path() / "data"; }
  fs::path store_path() const { return folder() / "rollback_store.json"; }

  // The folder is created here because no open has run yet to create it.
  void write_store(const std::string& text) {
    ASSERT_TRUE(platform::create_directories(folder()).ok());
    testing::write_text(store_path(), text);
  }

  LockedStore open() {
    auto locked = open_rollback_store(store_path());
    EXPECT_TRUE(locked.ok()) << locked.error();
    return std::move(locked).value();
  }

  // Whether the lock file is free now: a failed open must not keep the lock.
  bool lock_is_free() {
    // Open the existing lock file through a separate handle. A lock file that is missing counts as
    // not free. try_lock_exclusive succeeds only when no handle, in this process or another, holds
    // the lock.
    auto lock =
        platform::File::open(rollback_lock_path(store_path()),
                             {platform::Access::read_write, platform::Disposition::open_existing});
    if (!lock.ok()) return false;
    auto taken = lock->try_lock_exclusive();
    return taken.ok() && *taken;
  }

  testing::TempDir dir_;
#ifndef _WIN32
  testing::ScopedEnv sim_root_{"ZINTREL_SIM_ROOT", path_to_utf8(dir_.path() / "pc")};
#endif
};

TEST_F(RollbackStoreTest, NoFileIsAnEmptyStoreAndTheFirstSaveWritesTheFileForm) {
  {
    // With no store file, the open creates the lock file but not the store; the store file first
    // appears on a save.
    LockedStore locked = open();
    EXPECT_TRUE(locked.store().snapshots.empty());
    EXPECT_TRUE(locked.store().owners.empty());
    EXPECT_TRUE(fs::exists(folder() / "rollback_store.lock"));
    EXPECT_FALSE(fs::exists(store_path()));
  }
  auto ids = applied_tweak_ids(store_path());
  ASSERT_TRUE(ids.ok()) << ids.error();
  EXPECT_TRUE(ids->empty());

  {
    LockedStore locked = open();
    ASSERT_TRUE(
        save_snapshot(locked, "dark_mode", row_snapshot("dark_mode", RegistryValue::dword(1)))
            .ok());
    EXPECT_EQ(locked.store().snapshots.size(), 1u);
  }
  // The written form uses two-space indentation, doubles each backslash in the path, and has no
  // trailing line break. It has no owners member because that map is empty.
  EXPECT_EQ(testing::read_text(store_path()),
            "{\n"
            "  \"snapshots\": {\n"
            "    \"dark_mode\": {\n"
            "      \"kind\": \"Registry\",\n"
            "      \"hive\": \"HKCU\",\n"
            "      \"path\": "
            "\"SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Themes\\\\Personalize\",\n"
            "      \"name\": \"AppsUseLightTheme\",\n"
            "      \"original_value\": {\n"
            "        \"Dword\": 1\n"
            "      }\n"
            "    }\n"
            "  }\n"
            "}");
  EXPECT_EQ(applied_tweak_ids(store_path()).value_or(std::set<std::string>{}),
            std::set<std::string>{"dark_mode"});
  EXPECT_TRUE(is_tweak_applied(store_path(), "dark_mode"));
  EXPECT_FALSE(is_tweak_applied(store_path(), "show_hidden_files"));
  // The successful save left no temporary file behind.
  EXPECT_TRUE(temporary_files(folder()).empty());
}

TEST_F(RollbackStoreTest, APathWithoutAUsableFolderTouchesNothing) {
  // An empty path is refused before any folder is created.
  EXPECT_EQ(open_rollback_store(fs::path()).error(), "invalid rollback store path");

  // A regular file sits where the folder should be, so creating the folder fails. The file is
  // checked afterwards to show it was not replaced.
  testing::write_text(folder(), "a file where the folder should be");
  auto locked = open_rollback_store(store_path());
  ASSERT_FALSE(locked.ok());
  EXPECT_TRUE(locked.error().starts_with("could not create rollback directory: "))
      << locked.error();
  EXPECT_EQ(testing::read_text(folder()), "a file where the folder should be");
}

TEST_F(RollbackStoreTest, OwnersAreWrittenAfterSnapshotsAndOnlyWhenThereAreAny) {
  Store store;
  store.snapshots.insert_or_assign("turbo_gaming", turbo_gaming_snapshot());
  store.owners.insert_or_assign("turbo_gaming", kToken);
  // Owners follow snapshots, and the text ends "}\n}" without a final line break. An empty store
  // is written without an owners member at all.
  auto text = serialize_rollback_store(store);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_LT(text->find("\"snapshots\""), text->find("\"owners\": {\n    \"turbo_gaming\": \"" +
                                                    std::string(kToken) + "\"\n  }\n}"));
  EXPECT_TRUE(text->ends_with("}\n}"));

  EXPECT_EQ(serialize_rollback_store(Store{}).value_or(""), "{\n  \"snapshots\": {}\n}");
}

// An empty `error` means only the prefix and a position suffix are checked, not the whole message.
struct FileCase {
  const char* name;
  std::string content;
  std::string error;
};

// A file that is not a store blocks every operation with the reader's fault and its position,
// and is left exactly as it was.
TEST_F(RollbackStoreTest, DamagedFilesAreRefusedWithTheReadersPosition) {
  const std::vector<FileCase> cases{
      {"zero bytes", "", "EOF while parsing a value at line 1 column 0"},
      {"no snapshots", "{\n  \"owners\": {}\n}", "missing field `snapshots` at line 3 column 1"},
      {"not an object", "[]", "invalid type: a sequence, expected struct Store at line 1 column 2"},
      {"snapshots twice", "{\"snapshots\": {}, \"snapshots\": {}}",
       "duplicate field `snapshots` at line 1 column 29"},
      {"owners twice", "{\"snapshots\": {}, \"owners\": {}, \"owners\": {}}",
       "duplicate field `owners` at line 1 column 40"},
      {"snapshots not a map", "{\"snapshots\": []}",
       "invalid type: a sequence, expected a map at line 1 column 16"},
      {"owner not a text", "{\"snapshots\": {}, \"owners\": {\"turbo_gaming\": 5}}",
       "invalid type: integer `5`, expected a string at line 1 column 46"},
      {"bad snapshot", "{\n  \"snapshots\": {\n    \"dark_mode\": {\"kind\": \"registry\"}\n  }\n}",
       ""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_store(c.content);
    auto locked = open_rollback_store(store_path());
    ASSERT_FALSE(locked.ok());
    EXPECT_TRUE(locked.error().starts_with(kDamaged)) << locked.error();
    if (!c.error.empty()) {
      EXPECT_EQ(locked.error(), kDamaged + c.error);
    } else {
      EXPECT_TRUE(locked.error().ends_with(" at line 3 column 36")) << locked.error();
    }
    // Whatever the fault, the failed open must not keep the lock.
    EXPECT_TRUE(lock_is_free());
    EXPECT_FALSE(is_tweak_applied(store_path(), "dark_mode"));
    // applied_tweak_ids reports the same error as the open, rather than an empty set.
    EXPECT_EQ(applied_tweak_ids(store_path()).error(), locked.error());
    EXPECT_EQ(testing::read_text(store_path()), c.content);
  }
}

// Of an id given twice inside a map the last one counts; an empty `owners` and unknown members
// are accepted, and gone after the next write.
TEST_F(RollbackStoreTest, MapsKeepTheLastOfARepeatedIdAndTheNextWriteDropsTheRest) {
  // The file has an unknown "version" member, an empty owners map, and dark_mode given twice,
  // first with 1 and then with 5. The open keeps 5.
  write_store("{\"version\": 3, \"owners\": {}, \"snapshots\": {\"dark_mode\": " +
              row_json("dark_mode", "{\"Dword\": 1}") +
              ", \"dark_mode\": " + row_json("dark_mode", "{\"Dword\": 5}") + "}}");
  {
    LockedStore locked = open();
    EXPECT_EQ(get_snapshot(locked, "dark_mode"),
              row_snapshot("dark_mode", RegistryValue::dword(5)));
    EXPECT_TRUE(locked.store().owners.empty());
    ASSERT_TRUE(
        save_snapshot(locked, "show_hidden_files", row_snapshot("show_hidden_files", std::nullopt))
            .ok());
  }
  // The save wrote the whole store again, without the empty owners map and without the unknown
  // member.
  const std::string written = testing::read_text(store_path());
  EXPECT_EQ(written.find("owners"), std::string::npos) << written;
  EXPECT_EQ(written.find("version"), std::string::npos) << written;
  EXPECT_EQ(applied_tweak_ids(store_path()).value_or(std::set<std::string>{}),
            (std::set<std::string>{"dark_mode", "show_hidden_files"}));

  // A repeated owner id works the same way: of the two tokens, the later one, kToken, is kept.
  write_store("{\"snapshots\": {\"turbo_gaming\": " +
              serialize_snapshot_entry(turbo_gaming_snapshot()).dump() +
              "}, \"owners\": {\"turbo_gaming\": \"gs-0-0-0-0\", \"turbo_gaming\": \"" + kToken +
              "\"}}");
  EXPECT_EQ(open().store().owners.at("turbo_gaming"), kToken);
}

// Content that parses but names something the program must not act on blocks every open.
TEST_F(RollbackStoreTest, SnapshotsAndOwnerRecordsAreCheckedOnOpen) {
  // Each case fails the open unless its snapshots match their ids and every owner names
  // turbo_gaming with its snapshot present. dark_mode's registry row stored under
  // show_hidden_files is refused. An unknown id is refused. An owner on dark_mode is refused even
  // though dark_mode's snapshot is there.
  const std::string gaming = serialize_snapshot_entry(turbo_gaming_snapshot()).dump();
  const std::string dark = row_json("dark_mode", "null");
  const auto owner = [](const std::string& id, const std::string& token) {
    return ", \"owners\": {\"" + id + "\": \"" + token + "\"}";
  };
  const std::vector<FileCase> cases{
      {"owner without its snapshot",
       "{\"snapshots\": {\"dark_mode\": " + dark + "}" + owner("turbo_gaming", kToken) + "}",
       kBadOwner},
      {"owner of another tweak",
       "{\"snapshots\": {\"dark_mode\": " + dark + "}" + owner("dark_mode", kToken) + "}",
       kBadOwner},
      {"owner with process id 0",
       "{\"snapshots\": {\"turbo_gaming\": " + gaming + "}" + owner("turbo_gaming", "gs-0-1-1-1") +
           "}",
       kBadOwner},
      {"snapshot of another target", "{\"snapshots\": {\"show_hidden_files\": " + dark + "}}",
       "snapshot for show_hidden_files has an unexpected type or target; no changes were made"},
      {"unknown tweak", "{\"snapshots\": {\"no_such_tweak\": " + dark + "}}",
       "snapshot for no_such_tweak has an unexpected type or target; no changes were made"},
      {"valid owner",
       "{\"snapshots\": {\"turbo_gaming\": " + gaming + "}" + owner("turbo_gaming", kToken) + "}",
       ""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_store(c.content);
    auto locked = open_rollback_store(store_path());
    if (c.error.empty()) {
      ASSERT_TRUE(locked.ok()) << locked.error();
      EXPECT_EQ(locked->store().owners.at("turbo_gaming"), kToken);
      continue;
    }
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error(), c.error);
    EXPECT_TRUE(lock_is_free());
    EXPECT_EQ(testing::read_text(store_path()), c.content);
  }
}

TEST_F(RollbackStoreTest, ASecondSaveWithTheSameTargetsKeepsTheFirstSnapshotAndWritesNothing) {
  // The first snapshot records 1. The file is then removed, so any write by the second save would
  // be visible.
  LockedStore locked = open();
  ASSERT_TRUE(
      save_snapshot(locked, "dark_mode", row_snapshot("dark_mode", RegistryValue::dword(1))).ok());
  const std::string before = testing::read_text(store_path());
  fs::remove(store_path());  // a write would bring it back

  ASSERT_TRUE(
      save_snapshot(locked, "dark_mode", row_snapshot("dark_mode", RegistryValue::dword(0))).ok());
  EXPECT_FALSE(fs::exists(store_path()));
  // The second save, recording 0, is accepted, but the held store keeps the original value 1.
  EXPECT_EQ(get_snapshot(locked, "dark_mode"), row_snapshot("dark_mode", RegistryValue::dword(1)));
  // The file is put back so that disk and held store agree again before the lock is released.
  testing::write_text(store_path(), before);
}

struct SaveCase {
  const char* name;
  std::vector<std::pair<std::string, SnapshotEntry>> saved;
  std::string id;
  SnapshotEntry entry;
  std::string error;
};

// A refused save leaves the store, on disk and held, as it was.
TEST_F(RollbackStoreTest, RefusedSavesChangeNothing) {
  // The text given when a new snapshot touches a target that another tweak's snapshot already
  // covers.
  const auto overlap = [](const std::string& other) {
    return "this change overlaps " + other +
           "; restore that change first so each original remains recoverable";
  };
  const std::vector<SaveCase> cases{
      {"invalid for its id",
       {},
       "dark_mode",
       row_snapshot("show_hidden_files", std::nullopt),
       "snapshot for dark_mode has an unexpected type or target; no changes were made"},
      {"same id, other target",
       {{"privacy_dns", dns_snapshot("Ethernet")}},
       "privacy_dns",
       dns_snapshot("Wi-Fi"),
       "this tweak already has a snapshot for another target; restore it before applying again"},
      {"preset over a registry tweak",
       {{"disable_game_dvr", row_snapshot("disable_game_dvr", std::nullopt)}},
       "turbo_gaming",
       turbo_gaming_snapshot(),
       overlap("disable_game_dvr")},
      {"registry tweak over the preset",
       {{"turbo_gaming", turbo_gaming_snapshot()}},
       "priority_separation",
       row_snapshot("priority_separation", RegistryValue::dword(2)),
       overlap("turbo_gaming")},
      {"power plan over the preset",
       {{"turbo_gaming", turbo_gaming_snapshot()}},
       "power_plan_performance",
       SnapshotEntry::PowerScheme{"381b4222-f694-41f0-9685-ff5bb260df2e"},
       overlap("turbo_gaming")},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a missing file, so earlier cases leave nothing behind.
    fs::remove(store_path());
    LockedStore locked = open();
    for (const auto& [id, entry] : c.saved) ASSERT_TRUE(save_snapshot(locked, id, entry).ok());
    // An absent file is compared as "", so a refused save must not create one either.
    const std::string before = fs::exists(store_path()) ? testing::read_text(store_path()) : "";
    const Store held = locked.store();

    Status saved = save_snapshot(locked, c.id, c.entry);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), c.error);
    EXPECT_TRUE(same_store(locked.store(), held));
    EXPECT_EQ(fs::exists(store_path()) ? testing::read_text(store_path()) : "", before);
  }
}

TEST_F(RollbackStoreTest, ClearingTheOwnerKeepsThePresetsSnapshot) {
  write_store("{\"snapshots\": {\"turbo_gaming\": " +
              serialize_snapshot_entry(turbo_gaming_snapshot()).dump() +
              "}, \"owners\": {\"turbo_gaming\": \"" + kToken + "\"}}");
  {
    LockedStore locked = open();
    // Only the owners map is emptied; the preset's snapshot stays. A second call with no owner
    // left also succeeds.
    ASSERT_TRUE(clear_session_owner(locked).ok());
    EXPECT_TRUE(locked.store().owners.empty());
    ASSERT_TRUE(clear_session_owner(locked).ok());
  }
  LockedStore locked = open();
  EXPECT_TRUE(locked.store().owners.empty());
  EXPECT_EQ(get_snapshot(locked, "turbo_gaming"), turbo_gaming_snapshot());
}

// A commit replaces the file; one whose move fails leaves the held store as it was and no
// temporary file behind.
TEST_F(RollbackStoreTest, ACommitReplacesTheStoreOrChangesNothing) {
  {
    LockedStore locked = open();
    // Store 1 holds two snapshots and store 0 holds one, so the second commit must replace the
    // first and not merge with it.
    ASSERT_TRUE(commit_rollback_store(locked, testing::commit_sequence_store(0)).ok());
    ASSERT_TRUE(commit_rollback_store(locked, testing::commit_sequence_store(1)).ok());
    EXPECT_TRUE(same_store(locked.store(), testing::commit_sequence_store(1)));
  }
  EXPECT_TRUE(same_store(open().store(), testing::commit_sequence_store(1)));

  fs::remove(store_path());
  LockedStore locked = open();
  // A folder that is not empty cannot be replaced by a file on any system.
  fs::create_directories(store_path() / "in the way");
  // The move onto a folder fails, so the held store stays empty (as opened) and the temporary file
  // is removed.
  Status committed = commit_rollback_store(locked, testing::commit_sequence_store(0));
  ASSERT_FALSE(committed.ok());
  EXPECT_TRUE(committed.error().starts_with(kCommitFailed)) << committed.error();
  EXPECT_TRUE(locked.store().snapshots.empty());
  EXPECT_TRUE(temporary_files(folder()).empty());
  EXPECT_TRUE(fs::is_directory(store_path() / "in the way"));
}

// A leftover temporary file under exactly the next name fails that commit and goes with it; the
// next commit takes the next counter value, so a second file planted under the first name
// stays untouched.
TEST_F(RollbackStoreTest, ALeftoverTemporaryFileFailsOneCommit) {
  Peer peer("commit-steps", store_path());
  // The peer prints its process id first. Its first commit uses the temporary name
  // rollback_store.json.<pid>.0.tmp, so a pid of 1234 gives rollback_store.json.1234.0.tmp.
  const std::string pid = peer.line();
  ASSERT_FALSE(pid.empty());
  const fs::path first = folder() / ("rollback_store.json." + pid + ".0.tmp");
  testing::write_text(first, "left over");

  // The planted file makes this commit fail. The commit removes that file and writes no store.
  peer.send("commit");
  const std::string failed = peer.line();
  EXPECT_TRUE(failed.starts_with(kCommitFailed)) << failed;
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(store_path()));

  testing::write_text(first, "planted again");
  // The step counter of commit-steps advances on the failed line too. This commit therefore writes
  // commit_sequence_store(1), and it uses counter 1, so the file planted again under counter 0
  // does not block it.
  peer.send("commit");
  EXPECT_EQ(peer.line(), "ok");
  EXPECT_EQ(peer.finish(), 0);
  EXPECT_EQ(testing::read_text(first), "planted again");
  EXPECT_TRUE(same_store(open().store(), testing::commit_sequence_store(1)));
  // Only the planted file remains; the successful commit left no temporary file of its own.
  EXPECT_EQ(temporary_files(folder()), std::vector<fs::path>{first});
}

TEST_F(RollbackStoreTest, AnOpenWaitsForALockReleasedMeanwhile) {
  // The lock is released after 300 ms, well inside the patience, so the open below must wait and
  // then succeed rather than fail at once.
  std::optional<LockedStore> held = open();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.reset();
  });
  auto locked = open_rollback_store(store_path());
  releaser.join();
  EXPECT_TRUE(locked.ok()) << locked.error();
}

// The lock belongs to its handle: while this process holds it, another process and a second
// open in this process both give up after 15 s. The suite's only slow test.
TEST_F(RollbackStoreTest, ABusyLockFailsAnOpenAfterFifteenSeconds) {
  std::optional<LockedStore> held = open();
  Peer other("open", store_path());
  const auto start = std::chrono::steady_clock::now();
  // This is a second handle in the same process, so it waits out the full patience just as the
  // peer does.
  auto second = open_rollback_store(store_path());
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), kBusy);
  EXPECT_GE(waited, kRollbackLockPatience);
  // The peer prints the same text as the open in this process, and exits 1 because its open
  // failed.
  EXPECT_EQ(other.line(), kBusy);
  EXPECT_EQ(other.finish(), 1);

  held.reset();
  // Once the handle is released, an open succeeds at once.
  EXPECT_TRUE(open_rollback_store(store_path()).ok());
}

// --- The two sequences ---------------------------------------------------------------------

TEST_F(RollbackStoreTest, TheApplySequenceRecordsBeforeItChangesAndKeepsTheSnapshot) {
  const SnapshotEntry recorded = row_snapshot("dark_mode", RegistryValue::dword(1));
  bool changed = false;

  // If reading the current state fails, the change never runs and no store file is written.
  Status failed_read = run_apply_sequence(
      store_path(), "dark_mode", []() -> Result<SnapshotEntry> { return Fail("cannot read"); },
      [&] {
        changed = true;
        return Ok();
      });
  EXPECT_EQ(failed_read.error(), "cannot read");
  EXPECT_FALSE(changed);
  EXPECT_FALSE(fs::exists(store_path()));

  // The change sees the snapshot on disk already; its failure leaves the tweak applied.
  Status failed_change = run_apply_sequence(
      store_path(), "dark_mode", [&]() -> Result<SnapshotEntry> { return recorded; },
      [&]() -> Status {
        // The change runs only after the snapshot is committed, so the store file already names
        // dark_mode here.
        changed = true;
        auto ids = testing::read_text(store_path());
        if (ids.find("dark_mode") == std::string::npos) return Fail("not recorded first");
        return Fail("cannot write");
      });
  EXPECT_EQ(failed_change.error(), "cannot write");
  EXPECT_TRUE(changed);
  // The change failed, but its snapshot stays, so the tweak still counts as applied and its
  // original can be recovered.
  EXPECT_TRUE(is_tweak_applied(store_path(), "dark_mode"));

  // Refused by the store: nothing changes.
  changed = false;
  // A power scheme is the wrong kind for dark_mode. The store refuses it before the change runs.
  Status refused = run_apply_sequence(
      store_path(), "dark_mode",
      []() -> Result<SnapshotEntry> { return SnapshotEntry::PowerScheme{"x"}; },
      [&] {
        changed = true;
        return Ok();
      });
  EXPECT_EQ(refused.error(),
            "snapshot for dark_mode has an unexpected type or target; no changes were made");
  EXPECT_FALSE(changed);

  // Applying again changes again and keeps the first snapshot.
  EXPECT_TRUE(run_apply_sequence(
                  store_path(), "dark_mode",
                  []() -> Result<SnapshotEntry> {
                    return row_snapshot("dark_mode", RegistryValue::dword(0));
                  },
                  [&] {
                    changed = true;
                    return Ok();
                  })
                  .ok());
  EXPECT_TRUE(changed);
  EXPECT_EQ(get_snapshot(open(), "dark_mode"), recorded);
}

struct RollbackCase {
  const char* name;
  std::string file;
  std::string error;
  // Whether the restore callback is expected to run. It runs only when one snapshot covers the
  // target without overlap.
  bool restores;
};

TEST_F(RollbackStoreTest, TheRollbackSequenceForgetsASnapshotOnlyOnceRestored) {
  const std::string gaming = serialize_snapshot_entry(turbo_gaming_snapshot()).dump();
  const std::string owned = "{\"snapshots\": {\"turbo_gaming\": " + gaming +
                            "}, \"owners\": {\"turbo_gaming\": \"" + kToken + "\"}}";
  // Without a snapshot, or with overlapping snapshots left from older writes, nothing is restored.
  // A failed restore keeps the snapshot.
  const std::vector<RollbackCase> cases{
      {"no snapshot", "{\"snapshots\": {}}",
       "no saved snapshot: the tweak does not appear to be applied", false},
      {"overlapping legacy snapshots",
       "{\"snapshots\": {\"turbo_gaming\": " + gaming +
           ", \"priority_separation\": " + row_json("priority_separation", "null") + "}}",
       "saved changes overlap this rollback target; review these legacy snapshots together "
       "before recovery. All originals were retained",
       false},
      {"restore fails", owned, "cannot restore", true},
      {"restored", owned, "", true},
  };
  for (const RollbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_store(c.file);
    bool restored = false;
    Status done = run_rollback_sequence(store_path(), "turbo_gaming",
                                        [&](const SnapshotEntry& entry) -> Status {
                                          restored = true;
                                          EXPECT_EQ(entry, turbo_gaming_snapshot());
                                          return c.error.empty() ? Ok() : Fail(c.error);
                                        });
    EXPECT_EQ(restored, c.restores);
    // A successful restore removes the snapshot and its owner record together.
    if (c.error.empty()) {
      ASSERT_TRUE(done.ok()) << done.error();
      const Store after = open().store();
      EXPECT_TRUE(after.snapshots.empty());
      EXPECT_TRUE(after.owners.empty());
    } else {
      ASSERT_FALSE(done.ok());
      EXPECT_EQ(done.error(), c.error);
      // Whatever the failure, the file keeps the exact bytes written before the call.
      EXPECT_EQ(testing::read_text(store_path()), c.file);
    }
  }
}

TEST_F(RollbackStoreTest, ARestoreOfOneKindRefusesAnother) {
  write_store("{\"snapshots\": {\"turbo_gaming\": " +
              serialize_snapshot_entry(turbo_gaming_snapshot()).dump() + "}}");
  bool restored = false;
  // turbo_gaming holds a composite, so a restore limited to RegistrySnapshot fails before its
  // callback runs.
  Status done = run_rollback_sequence(
      store_path(), "turbo_gaming",
      restore_kind<RegistrySnapshot>("unexpected snapshot type for a registry tweak",
                                     [&](const RegistrySnapshot&) {
                                       restored = true;
                                       return Ok();
                                     }));
  EXPECT_EQ(done.error(), "unexpected snapshot type for a registry tweak");
  EXPECT_FALSE(restored);
  // The refused restore keeps the snapshot, so the tweak stays applied.
  EXPECT_TRUE(is_tweak_applied(store_path(), "turbo_gaming"));
}

#ifndef _WIN32
// Killed at any moment of a commit, the file is the old store or the new one, never damaged.
TEST_F(RollbackStoreTest, AKilledCommitLeavesTheOldOrTheNewStore) {
  // The kills must spread over a few commits however long a commit takes on this machine (a
  // slow disk, a loaded machine): time the sequence here first, ending on its first store.
  std::chrono::microseconds per_commit{};
  {
    LockedStore locked = open();
    const auto started = std::chrono::steady_clock::now();
    // The sequence is committed in reverse order, so the store ends on store 0. That is also the
    // peer's first commit, so a kill before the peer's first commit completes still finds a store
    // from the sequence.
    for (std::size_t i = testing::kCommitSequence; i > 0; --i) {
      ASSERT_TRUE(commit_rollback_store(locked, testing::commit_sequence_store(i - 1)).ok());
    }
    per_commit = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - started) /
                 testing::kCommitSequence;
  }
  // The kills are spread over about three runs of the sequence, with a floor of 3000 µs. For
  // example, 500 µs per commit gives max(3000, 3 * 3 * 500) = 4500 µs.
  const auto longest_delay =
      std::max<std::int64_t>(3000, 3 * testing::kCommitSequence * per_commit.count());
  // A fixed seed makes the same delays repeat from run to run.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::int64_t> delay_us(0, longest_delay);
  std::set<std::size_t> seen;
  for (int round = 0; round < 250; ++round) {
    SCOPED_TRACE(round);
    Peer peer("commit-loop", store_path());
    ASSERT_EQ(peer.line(), "started");
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    // Wait after the kill so the peer has surely exited before the store is opened.
    ASSERT_TRUE(peer.child().kill().ok());
    ASSERT_TRUE(peer.child().wait().ok());

    auto locked = open_rollback_store(store_path());
    ASSERT_TRUE(locked.ok()) << locked.error();
    // kCommitSequence stands for "no match". The three stores differ in size, so at most one can
    // match.
    std::size_t found = testing::kCommitSequence;
    for (std::size_t i = 0; i < testing::kCommitSequence; ++i) {
      if (same_store(locked->store(), testing::commit_sequence_store(i))) found = i;
    }
    ASSERT_LT(found, testing::kCommitSequence) << "neither the old nor the new store";
    seen.insert(found);
  }
  // Kills landed after varying numbers of commits. How many landed inside a commit (leaving a
  // temporary file behind) depends on the machine's load, so it is reported, not required.
  EXPECT_GE(seen.size(), 2u);
  std::printf("kills: %zu stores seen, %zu temporary files left\n", seen.size(),
              temporary_files(folder()).size());
}

// Two processes apply and roll back two registry tweaks on one registry and one store; each
// checks under the lock, before every operation, that the registry and the store agree.
TEST_F(RollbackStoreTest, TwoProcessesTogglingTweaksLoseNoSnapshot) {
  for (const testing::ToggleTarget& target : testing::toggle_targets()) {
    // Both targets start at their original values with no snapshot, which is the state each peer's
    // check_agreement expects at first.
    ASSERT_TRUE(write_registry_value_verified(target.row->hive, target.row->key_path,
                                              target.row->value_name, target.original)
                    .ok());
  }
  // Both peers start before either is read, so their 500 operations each overlap in time.
  Peer first("toggle", store_path(), {"500"});
  Peer second("toggle", store_path(), {"500"});
  const std::string first_done = first.line();
  const std::string second_done = second.line();
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(second.finish(), 0);
  ASSERT_TRUE(first_done.starts_with("done ")) << first_done;
  ASSERT_TRUE(second_done.starts_with("done ")) << second_done;
  // The processes took turns, not merely one after the other.
  EXPECT_GE(std::stoi(first_done.substr(5)) + std::stoi(second_done.substr(5)), 20)
      << first_done << ", " << second_done;

  // Whatever is still applied rolls back to the values from before the first apply.
  LockedStore locked = open();
  for (const testing::ToggleTarget& target : testing::toggle_targets()) {
    if (get_snapshot(locked, target.row->id)) {
      // Rolling back whatever is still applied must bring each value back to the original set
      // above, and leave no snapshot.
      ASSERT_TRUE(run_rollback_sequence(locked, target.row->id, [](const SnapshotEntry& entry) {
                    return restore_registry_snapshot(*entry.as<RegistrySnapshot>());
                  }).ok());
    }
    EXPECT_EQ(read_registry_value(target.row->hive, target.row->key_path, target.row->value_name)
                  .value_or(std::nullopt),
              target.original);
  }
  EXPECT_TRUE(locked.store().snapshots.empty());
}
#endif

}  // namespace
}  // namespace zintrel
