// The application caches: which folders each row finds, the scan with its progress events, and
// the permanent clean through the host's removal function.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app_caches/app_cache_catalog.h"
#include "app_caches/app_cache_runs.h"
#include "commands/command_harness.h"
#include "common/utf.h"
#include "platform/files.h"

#ifndef _WIN32
#include "browsers/running_processes.h"
#include "platform/sim/state/sim_pc.h"
#endif

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::success;

class AppCacheTest : public testing::CommandTest {
 protected:
  // The simulated PC has a Steam of its own; each test says where Steam is, if anywhere.
  void SetUp() override {
    CommandTest::SetUp();
    // put with nullopt leaves the SteamPath value absent, so the row that reads it finds nothing
    // until set_steam_path writes one.
    put(kSteamPath, std::nullopt);
  }

  static inline const testing::Target kSteamPath{testing::kHkcu, "Software\\Valve\\Steam",
                                                 "SteamPath"};
  // The folders hang off data_dir. roaming() is its parent, root() is one level above that, and
  // local() is root()/Local, the folder LOCALAPPDATA is pointed at below.
  fs::path root() const { return data_dir().parent_path().parent_path(); }
  fs::path local() const { return root() / "Local"; }
  fs::path roaming() const { return data_dir().parent_path(); }

  static void write_bytes(const fs::path& path, std::size_t count) {
    // An ASSERT in this void helper returns only from the helper, so the calling test runs on
    // after a failure.
    ASSERT_TRUE(platform::create_directories(path.parent_path()).ok());
    // The file holds count bytes, so a row's reported bytes equal the sum of the counts written
    // into its folders.
    testing::write_text(path, std::string(count, 'x'));
  }
  void set_steam_path(const fs::path& folder) {
    // The folder goes in as a registry string, converted from the path through UTF-8 to UTF-16.
    put(kSteamPath, testing::reg_sz(*utf8_to_utf16(path_to_utf8(folder))));
  }
  // The id, bytes and files of each row of a scan, as "id:bytes:files".
  std::vector<std::string> scanned_rows() {
    // Each row of the reply becomes one string, so a folder with a 6-byte and a 1-byte file reads
    // as id:7:2.
    const host::Reply reply = call("scan_app_caches");
    EXPECT_TRUE(reply.success) << reply.json;
    std::vector<std::string> rows;
    for (const auto& item : nlohmann::json::parse(reply.json)) {
      rows.push_back(item["id"].get<std::string>() + ":" +
                     std::to_string(item["bytes"].get<int>()) + ":" +
                     std::to_string(item["files"].get<int>()));
    }
    return rows;
  }
  std::vector<std::string> progress_events() const {
    std::vector<std::string> payloads;
    for (const auto& event : const_cast<AppCacheTest*>(this)->app().events()) {
      if (event.name == "app-cache-progress") payloads.push_back(event.payload_json);
    }
    return payloads;
  }

  testing::ScopedEnv local_env_{"LOCALAPPDATA", path_to_utf8(local())};
};

TEST_F(AppCacheTest, EveryScanAnnouncesAllThirteenRowsInOrderBeforeItsReply) {
  // A scan that finds no cache folders still answers an empty list and, as the event count below
  // shows, still raises its thirteen progress events.
  EXPECT_EQ(call("scan_app_caches"), success("[]"));
  write_bytes(local() / "D3DSCache" / "a" / "b.bin", 10);
  write_bytes(local() / "D3DSCache" / "c.bin", 5);
  // The two files under D3DSCache, one of them in a nested folder, add up to 15 bytes in 2 files.
  EXPECT_EQ(call("scan_app_caches"),
            success(R"([{"id":"shader_dx","category":"shaders","name":"DirectX shader cache",)"
                    R"("bytes":15,"files":2,"blocked_by":""}])"));
  const std::vector<std::string> events = progress_events();
  // Each of the two scans raises thirteen events. Each event carries the row's id, its one-based
  // place in the catalogue and the total.
  ASSERT_EQ(events.size(), 26u);
  for (std::size_t i = 0; i < 13; ++i) {
    const std::string expected = R"({"id":")" + std::string(app_cache_catalog()[i].id) +
                                 R"(","index":)" + std::to_string(i + 1) + R"(,"total":13})";
    EXPECT_EQ(events[i], expected);
    EXPECT_EQ(events[13 + i], expected);
  }
}

TEST_F(AppCacheTest, RowsFindOnlyTheirFoldersThatPassTheFilters) {
  write_bytes(local() / "NVIDIA Corporation" / "NV_Cache" / "n", 1);
  write_bytes(local() / "AMD" / "VkCache" / "v", 2);
  // Only the numbered webcache folder is counted. The row reports 3 bytes, so the WebCache folder
  // and the file named webcache.txt, 100 bytes each, are left out.
  write_bytes(local() / "EpicGamesLauncher" / "Saved" / "webcache_4147" / "e", 3);
  write_bytes(local() / "EpicGamesLauncher" / "Saved" / "WebCache" / "e", 100);
  write_bytes(local() / "EpicGamesLauncher" / "Saved" / "webcache.txt", 100);
  write_bytes(roaming() / "discord" / "Code Cache" / "js" / "d", 4);
  write_bytes(local() / "Microsoft" / "Windows" / "WER" / "ReportQueue" / "r", 5);
  write_bytes(local() / "Microsoft" / "Windows" / "INetCache" / "i", 100);
  write_bytes(local() / "pip" / "http" / "p", 100);  // beside the cache folder
  EXPECT_EQ(scanned_rows(),
            (std::vector<std::string>{"shader_nvidia:1:1", "shader_amd:2:1", "epic:3:1",
                                      "discord:4:1", "error_reports:5:1"}));
}

TEST_F(AppCacheTest, SteamIsFoundWhereItsRegistryValueSaysUnlessUnderAProgramFolder) {
  const fs::path elsewhere = root() / "Games" / "Steam";
  const fs::path program_files = root() / "Program Files (x86)" / "Steam";
  write_bytes(elsewhere / "appcache" / "httpcache" / "h", 6);
  write_bytes(elsewhere / "config" / "htmlcache" / "c", 1);
  write_bytes(program_files / "appcache" / "httpcache" / "h", 9);
  EXPECT_EQ(scanned_rows(), std::vector<std::string>{}) << "no SteamPath value";
  set_steam_path(elsewhere);
  // 6 bytes under appcache/httpcache plus 1 byte under config/htmlcache give 7 bytes in 2 files.
  EXPECT_EQ(scanned_rows(), std::vector<std::string>{"steam:7:2"});
  set_steam_path(program_files);
  // The same layout under Program Files (x86) is not scanned, even when the registry value names
  // it.
  EXPECT_EQ(scanned_rows(), std::vector<std::string>{});
}

TEST_F(AppCacheTest, ShallowFoldersAndUnsetVariablesGiveNoRows) {
  // With LOCALAPPDATA unset, the file written under local() is not found, so rows rooted there
  // give nothing.
  testing::ScopedEnv unset("LOCALAPPDATA", std::nullopt);
  write_bytes(local() / "D3DSCache" / "a", 1);
  EXPECT_EQ(scanned_rows(), std::vector<std::string>{});
#ifndef _WIN32
  testing::ScopedEnv shallow("LOCALAPPDATA", "/");
  EXPECT_TRUE(app_cache_folders("shader_dx").empty()) << "/D3DSCache has three components";
#endif
}

TEST_F(AppCacheTest, CleanDeletesForGoodInCatalogueOrderAndCountsRefusedFiles) {
  write_bytes(local() / "pip" / "Cache" / "http" / "x" / "1", 10);
  write_bytes(local() / "pip" / "Cache" / "http" / "x" / "2", 20);
  write_bytes(local() / "pip" / "Cache" / "held", 30);
  write_bytes(local() / "D3DSCache" / "d", 4);
  write_bytes(local() / "npm-cache" / "_cacache" / "kept", 50);
  const fs::path held = local() / "pip" / "Cache" / "held";
  app().states().manage(std::make_shared<AppCacheRemoval>(
      AppCacheRemoval{.remove_file = [held](const fs::path& path) -> SysStatus {
        // Only the held file is refused; every other path goes to the real removal.
        if (path == held) return Fail(SystemError{32, "in use"});
        return platform::remove_file(path);
      }}));

  // freed_bytes is 10 + 20 from pip's http folder plus 4 from D3DSCache. The held 30 bytes count
  // as skipped, and neither the repeated pip nor the unknown id adds anything.
  EXPECT_EQ(call("clean_app_caches", R"({"ids":["pip","nope","shader_dx","pip"]})"),
            success(R"({"freed_bytes":34,"deleted":3,"skipped":1})"));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_FALSE(fs::exists(local() / "pip" / "Cache" / "http")) << "emptied sub-folders go";
  EXPECT_TRUE(fs::is_directory(local() / "D3DSCache")) << "the cache folders stay";
  EXPECT_TRUE(fs::exists(local() / "npm-cache" / "_cacache" / "kept")) << "not chosen";
  EXPECT_EQ(audit_log().back(),
            "app-cache-clean pip,nope,shader_dx,pip ok (detail: 3 files, 34 bytes, 1 skipped)");

  EXPECT_EQ(call("clean_app_caches", R"({"ids":[]})"),
            success(R"({"freed_bytes":0,"deleted":0,"skipped":0})"));
  // Deleting nothing is logged as failed even though the reply succeeds. The empty id list leaves
  // the target blank, hence the double space.
  EXPECT_EQ(audit_log().back(), "app-cache-clean  failed: 0 files, 0 bytes, 0 skipped");
  EXPECT_EQ(call("clean_app_caches", R"({"ids":["pip"]})"),
            success(R"({"freed_bytes":0,"deleted":0,"skipped":1})"));
  // pip now holds only the refused file, so nothing is deleted, one file is skipped and the run is
  // logged as failed.
  EXPECT_EQ(audit_log().back(), "app-cache-clean pip failed: 0 files, 0 bytes, 1 skipped");
}

#ifndef _WIN32  // symbolic links and the simulated PC's process table

TEST_F(AppCacheTest, LinksAreNeitherCountedNorFollowedNorEmptied) {
  const fs::path outside = root() / "outside";
  write_bytes(outside / "precious", 7);
  write_bytes(local() / "Battle.net" / "Cache" / "own", 2);
  fs::create_symlink(outside / "precious", local() / "Battle.net" / "Cache" / "file-link");
  fs::create_directory_symlink(outside, local() / "Battle.net" / "Cache" / "folder-link");
  ASSERT_TRUE(platform::create_directories(local() / "Intel").ok());
  fs::create_directory_symlink(outside, local() / "Intel" / "ShaderCache");

  EXPECT_EQ(scanned_rows(), std::vector<std::string>{"battlenet:2:1"});
  EXPECT_EQ(call("clean_app_caches", R"({"ids":["battlenet","shader_intel"]})"),
            success(R"({"freed_bytes":2,"deleted":1,"skipped":0})"));
  EXPECT_TRUE(fs::exists(outside / "precious"));
  EXPECT_TRUE(fs::is_symlink(local() / "Battle.net" / "Cache" / "file-link"));
}

TEST_F(AppCacheTest, ARunningProgramIsNamedOnlyOnItsOwnRow) {
  write_bytes(roaming() / "Code" / "GPUCache" / "g", 1);
  write_bytes(local() / "CrashDumps" / "x.dmp", 1);
  auto sim = platform::sim::sim_root();
  ASSERT_TRUE(sim.ok());
  // steam.exe is running too, but with no SteamPath value no row for it is scanned.
  testing::set_running_processes(*sim, {"code.exe", "steam.exe"});
  const host::Reply reply = call("scan_app_caches");
  const auto items = nlohmann::json::parse(reply.json);
  ASSERT_EQ(items.size(), 2u);
  // The process table lists code.exe, yet the row names Code.exe, so the match ignores letter
  // case.
  EXPECT_EQ(items[0]["blocked_by"], "Code.exe");
  EXPECT_EQ(items[1]["blocked_by"], "");
}

#endif

}  // namespace
}  // namespace zintrel
