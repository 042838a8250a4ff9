/*
 * Tests the simulated PC used off Windows: seeding its folders and JSON state files on first use,
 * and updating state under a lock so that failed or concurrent changes behave. It also covers
 * damaged state being reported, elevation being derived, the process environment being filled from
 * the PC's folders, and a recycle bin that moves items aside rather than deleting them. Each test
 * works in its own TempDir, either pointing ZINTREL_SIM_ROOT into it or seeding it directly, so no
 * two tests share a PC.
 */
#include "platform/sim/state/sim_pc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "common/utf.h"
#include "host/path_resolver.h"
#include "paths/data_dir.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sim/state/sim_recycle_bin.h"
#include "support/test_support.h"

namespace zintrel::platform::sim {
namespace {
using testing::ScopedEnv;
using testing::TempDir;

// ZINTREL_SIM_ROOT points at a folder that does not exist yet, so sim_root seeds it and the
// machine build starts at 22631. After an update to 19045, a second sim_root call must keep 19045,
// which shows that seeding is skipped once the PC exists.
TEST(SimPcTest, FirstUseSeedsFoldersAndStateAndKeepsLaterChanges) {
  TempDir dir;
  ScopedEnv root_env("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  auto root = sim_root();
  ASSERT_TRUE(root.ok()) << root.error();
  EXPECT_TRUE(*entry_exists(*root / "Windows" / "System32"));
  EXPECT_TRUE(*entry_exists(*root / "Users" / "User" / "AppData" / "Roaming"));
  EXPECT_EQ((*read_state("machine"))["build"], 22631);

  ASSERT_TRUE(update_state("machine", [](Json& machine) {
                machine["build"] = 19045;
                return Ok();
              }).ok());
  ASSERT_TRUE(sim_root().ok());  // a second use does not seed again
  EXPECT_EQ((*read_state("machine"))["build"], 19045);
}

TEST(SimPcTest, FailedChangeWritesNothing) {
  TempDir dir;
  ASSERT_TRUE(seed_sim_pc(dir.path()).ok());
  const std::string before = testing::read_text(dir / "state" / "elevation.json");
  // The change sets consent and then fails. update_state must return the change's error text and
  // leave the file byte for byte as before, so the edit made to the in-memory Json is dropped.
  auto changed = update_state(dir.path(), "elevation", [](Json& state) {
    state["consent"] = "decline";
    return Status(Fail("refused"));
  });
  EXPECT_EQ(changed.error(), "refused");
  EXPECT_EQ(testing::read_text(dir / "state" / "elevation.json"), before);
}

// Four threads each add 1 to the counter 25 times. If two read-modify-write cycles overlapped,
// both would read the same n and one increment would be lost, leaving n below 4 × 25 = 100.
TEST(SimPcTest, ConcurrentChangesAreSerialisedByTheLock) {
  TempDir dir;
  ASSERT_TRUE(seed_sim_pc(dir.path()).ok());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(update_state(dir.path(), "counter", [](Json& counter) {
                      // The counter state does not exist at first, so the first change sees a null
                      // Json and counts from 0.
                      counter["n"] = (counter.is_null() ? 0 : counter["n"].get<int>()) + 1;
                      return Ok();
                    }).ok());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ((*read_state(dir.path(), "counter"))["n"], 100);
}

// A state file that is not JSON makes read_state fail with a message containing "damaged".
// update_state also refuses instead of overwriting the file with fresh state, so the broken text
// must still be there afterwards.
TEST(SimPcTest, DamagedStateIsReportedNotReplaced) {
  TempDir dir;
  ASSERT_TRUE(seed_sim_pc(dir.path()).ok());
  testing::write_text(dir / "state" / "elevation.json", "{not json");
  auto state = read_state(dir.path(), "elevation");
  ASSERT_FALSE(state.ok());
  EXPECT_NE(state.error().find("damaged"), std::string::npos);
  EXPECT_FALSE(update_state(dir.path(), "elevation", [](Json&) { return Ok(); }).ok());
  EXPECT_EQ(testing::read_text(dir / "state" / "elevation.json"), "{not json");
}

// The process counts as elevated when either the mark variable is "1" or the elevation state says
// processes start elevated. The mark is unset first so the surrounding environment cannot make the
// first check true.
TEST(SimPcTest, ElevationComesFromThePcOrTheConsentMark) {
  TempDir dir;
  ScopedEnv root_env("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  ScopedEnv no_mark(kElevatedMarkVariable, std::nullopt);
  EXPECT_FALSE(is_process_elevated());
  {
    ScopedEnv mark(kElevatedMarkVariable, "1");
    EXPECT_TRUE(is_process_elevated());
  }
  ASSERT_TRUE(update_state("elevation", [](Json& state) {
                state["processes_start_elevated"] = true;
                return Ok();
              }).ok());
  EXPECT_TRUE(is_process_elevated());
}

// By default the folder from APPDATA and the host's known folder are one and the same.
TEST(SimPcTest, ProcessEnvironmentMakesBothDataFoldersAgree) {
  TempDir dir;
  ScopedEnv root_env("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  // APPDATA and USERPROFILE are unset so that prepare_process_environment fills them from the
  // simulated PC. USERNAME is already set and must survive unchanged.
  ScopedEnv appdata("APPDATA", std::nullopt);
  ScopedEnv profile("USERPROFILE", std::nullopt);
  ScopedEnv user("USERNAME", "Kept");
  prepare_process_environment();
  const auto resolver = host::make_path_resolver("com.oskel.zintrel-app");
  // Both routes must reach the same folder: one reads APPDATA, the other asks the host's resolver
  // with the application's identifier.
  EXPECT_EQ(app_data_dir_from_env(), *resolver->app_data_dir());
  EXPECT_EQ(get_env("USERPROFILE"), path_to_utf8(dir / "pc" / "Users" / "User"));
  EXPECT_EQ(get_env("USERNAME"), "Kept") << "a variable already set is left alone";
}

// A value that is not valid Unicode is the user's: it stays, and the data folder falls back to
// the working folder as it does for an unset one.
TEST(SimPcTest, ProcessEnvironmentLeavesAValueThatIsNotUnicodeAlone) {
  TempDir dir;
  ScopedEnv root_env("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  const std::string not_unicode = "/home/\xFF\xFE/Roaming";
  // APPDATA is given bytes that are not valid UTF-8 and LOCALAPPDATA is unset. Preparation must
  // keep the first exactly as given and fill in only the second.
  ScopedEnv appdata("APPDATA", not_unicode);
  ScopedEnv local("LOCALAPPDATA", std::nullopt);
  prepare_process_environment();
  const char* kept = std::getenv("APPDATA");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(std::string(kept), not_unicode);
  EXPECT_EQ(app_data_dir_from_env(), std::filesystem::path(".") / "com.oskel.zintrel-app");
  EXPECT_EQ(get_env("LOCALAPPDATA"),
            path_to_utf8(dir / "pc" / "Users" / "User" / "AppData" / "Local"))
      << "an unset one is still filled in";
}

// Temp gets three items: a file, a folder holding a file, and a file that refuse_recycling marks
// so the bin rejects it. A fourth path never exists and must give a not-found error.
TEST(SimPcTest, TheRecycleBinRecordsEachMoveAndKeepsWhatItRefuses) {
  TempDir dir;
  ScopedEnv root_env("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  const std::filesystem::path root = dir / "pc";
  ASSERT_TRUE(seed_sim_pc(root).ok());
  const std::filesystem::path temp = root / "Users" / "User" / "AppData" / "Local" / "Temp";
  testing::write_text(temp / "a.txt", "a");
  ASSERT_TRUE(platform::create_directories(temp / "folder").ok());
  testing::write_text(temp / "folder" / "inner.txt", "inner");
  testing::write_text(temp / "kept.txt", "kept");
  ASSERT_TRUE(refuse_recycling(root, temp / "kept.txt").ok());

  EXPECT_TRUE(move_to_recycle_bin(temp / "a.txt").ok());
  EXPECT_TRUE(move_to_recycle_bin(temp / "folder").ok());
  EXPECT_FALSE(move_to_recycle_bin(temp / "kept.txt").ok());
  EXPECT_TRUE(move_to_recycle_bin(temp / "absent.txt").error().is_not_found());

  EXPECT_FALSE(*entry_exists(temp / "a.txt"));
  EXPECT_EQ(testing::read_text(temp / "kept.txt"), "kept");
  // recycled_paths lists original paths in the order they were moved. The refused and missing
  // paths must not appear.
  EXPECT_EQ(
      recycled_paths(root).value(),
      (std::vector<std::string>{path_to_utf8(temp / "a.txt"), path_to_utf8(temp / "folder")}));
  // Nothing is deleted: the items are in the bin, whole.
  EXPECT_EQ(testing::read_text(recycle_bin_folder(root) / "1-a.txt"), "a");
  // Bin entries are named with a running number before the original name (1-a.txt, then 2-folder).
  // A moved folder keeps its contents inside it.
  EXPECT_EQ(testing::read_text(recycle_bin_folder(root) / "2-folder" / "inner.txt"), "inner");
}

// With WINDIR unset, preparation sets it to the PC's Windows folder. The seeded PC must already
// contain Windows/SoftwareDistribution/Download.
TEST(SimPcTest, TheProcessEnvironmentNamesThePcsWindowsFolder) {
  TempDir dir;
  ScopedEnv root_env("ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc"));
  ScopedEnv windir("WINDIR", std::nullopt);
  prepare_process_environment();
  EXPECT_EQ(get_env("WINDIR"), path_to_utf8(dir / "pc" / "Windows"));
  EXPECT_TRUE(*entry_exists(dir / "pc" / "Windows" / "SoftwareDistribution" / "Download"));
}

}  // namespace
}  // namespace zintrel::platform::sim
