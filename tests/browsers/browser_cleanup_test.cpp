// The browser table, profile lookup, running check and emptying, through the command layer.
#include <gtest/gtest.h>

#include "browsers/browser_table.h"

#ifndef _WIN32
#include <functional>
#include <optional>

#include "browsers/browser_paths.h"
#include "browsers/running_processes.h"
#include "cleanup/recycle_fixture.h"
#include "common/utf.h"
#endif

namespace zintrel {
namespace {

// The table holds exactly seven entries, chrome first and firefox last. opera_gx and opera name
// the same executable, and find_browser matches ids exactly, so a capital letter or a trailing
// blank finds nothing.
TEST(BrowserTableTest, IdsAreExactAndOperaSharesItsExecutable) {
  ASSERT_EQ(known_browsers().size(), 7u);
  EXPECT_EQ(known_browsers().front().id, "chrome");
  EXPECT_EQ(known_browsers().back().id, "firefox");
  EXPECT_EQ(find_browser("opera_gx")->executable, find_browser("opera")->executable);
  EXPECT_FALSE(find_browser("Chrome"));
  EXPECT_FALSE(find_browser("chrome "));
}

#ifndef _WIN32  // the simulated PC's process table and Recycle Bin

namespace fs = std::filesystem;
using testing::failure;
using testing::success;

// Paths are built from data_dir(). If it were A/Roaming/app, roaming() is A/Roaming and local() is
// A/Local, the folder local_env_ points LOCALAPPDATA at.
class BrowserCleanupTest : public testing::RecycleBinTest {
 protected:
  fs::path roaming() const { return data_dir().parent_path(); }
  fs::path local() const { return data_dir().parent_path().parent_path() / "Local"; }
  // Chrome's Default profile sits under local(), and the case without LOCALAPPDATA shows it is
  // then not found even though its files exist.
  fs::path chrome() const { return local() / "Google" / "Chrome" / "User Data" / "Default"; }
  // Firefox's root, holding profiles.ini and Profiles, is under roaming(), and Firefox is still
  // listed when LOCALAPPDATA is cleared.
  fs::path firefox() const { return roaming() / "Mozilla" / "Firefox"; }

  // The processes that run, by image name.
  void run_processes(const std::vector<std::string>& names) {
    // Replaces the whole simulated process list, so an empty vector means nothing runs; each name
    // gets an id counting up from 100.
    testing::set_running_processes(sim_root(), names);
  }

  // Held in an optional so a case can emplace a new value, which first destroys the held
  // ScopedEnv; the case without LOCALAPPDATA emplaces std::nullopt.
  std::optional<testing::ScopedEnv> local_env_{std::in_place, "LOCALAPPDATA",
                                               path_to_utf8(local())};
};

// Builds the listing row the command layer must print, with keys in a fixed order and nothing
// escaped. For example, row("chrome", "Google Chrome", false, 0, 100) gives
// {"id":"chrome","name":"Google Chrome","running":false,"cache_bytes":0,"cookies_bytes":100}.
std::string row(std::string_view id, std::string_view name, bool running, std::uint64_t cache,
                std::uint64_t cookies) {
  return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) + R"(","running":)" +
         (running ? "true" : "false") + R"(,"cache_bytes":)" + std::to_string(cache) +
         R"(,"cookies_bytes":)" + std::to_string(cookies) + "}";
}

// Each case resets the simulated PC, runs its setup, then compares every command's reply in order.
// Refused runs must also log a failure and move nothing.
TEST_F(BrowserCleanupTest, ListsWhatIsFoundAndRefusesWhatCannotBeEmptied) {
  // One command call: its name, its arguments as JSON text and the exact reply expected.
  struct Check {
    const char* command;
    std::string args;
    host::Reply reply;
  };
  // A named scenario: setup writes files or sets processes, then the checks run in order.
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<Check> checks;
  };
  const std::string list = "list_browser_cleanup";
  const Case cases[] = {
      {"nothing found", [] {}, {{"list_browser_cleanup", "{}", success("[]")}}},
      {"a profile with only its cookie database",
       [&] { write_bytes(chrome() / "Network" / "Cookies", 100); },
       {{"list_browser_cleanup", "{}",
         success("[" + row("chrome", "Google Chrome", false, 0, 100) + "]")}}},
      {"without LOCALAPPDATA only Firefox is found",
       [&] {
         // The Chrome cookie database exists on disk, yet LOCALAPPDATA is cleared below. So only
         // the Firefox row with its 8 cookie bytes is listed, and a run for chrome finds no
         // profile.
         write_bytes(chrome() / "Network" / "Cookies", 100);
         write_file(firefox() / "profiles.ini", "");
         write_bytes(firefox() / "Profiles" / "p.default-release" / "cookies.sqlite", 8);
         // Emplaced after the files are written; chrome() is built from local(), not from the
         // variable, so the writes above still land in the same folder.
         local_env_.emplace("LOCALAPPDATA", std::nullopt);
       },
       {{"list_browser_cleanup", "{}",
         success("[" + row("firefox", "Mozilla Firefox", false, 0, 8) + "]")},
        {"run_browser_cleanup", R"({"id":"chrome"})", failure("no profile found")},
        {"run_browser_cleanup", R"({"id":"opera"})", failure("no profile found")}}},
      {"a blank before the equals sign marks no default profile",
       [&] {
         // The blanks around the equals sign keep Profiles/marked from counting as default. So the
         // reported 7 cookie bytes come from x.default, not the 5 of marked.
         write_file(firefox() / "profiles.ini", "[Profile0]\nPath=Profiles/marked\nDefault = 1\n");
         write_bytes(firefox() / "Profiles" / "marked" / "cookies.sqlite", 5);
         write_bytes(firefox() / "Profiles" / "x.default" / "cookies.sqlite", 7);
       },
       {{"list_browser_cleanup", "{}",
         success("[" + row("firefox", "Mozilla Firefox", false, 0, 7) + "]")}}},
      {"a relative path finds its profile, the install default first",
       [&] {
         // CRLF line ends. The Install section's Default=Profiles/mine outranks Profile0's
         // Default=1, so the row shows mine's 9 cache bytes and 0 cookie bytes, not marked's 5.
         write_file(firefox() / "profiles.ini",
                    "[Profile0]\r\nPath=Profiles/marked\r\nDefault=1\r\n"
                    "[Install4F96D1932A9F858E]\r\nDefault=Profiles/mine\r\n");
         write_bytes(firefox() / "Profiles" / "marked" / "cookies.sqlite", 5);
         write_bytes(firefox() / "Profiles" / "mine" / "cache2" / "entries" / "a", 9);
       },
       {{"list_browser_cleanup", "{}",
         success("[" + row("firefox", "Mozilla Firefox", false, 9, 0) + "]")}}},
      {"an image name in capitals runs, a longer one does not",
       [&] {
         // A Cookies file straight in the profile folder counts as well as one under Network: 3
         // bytes here.
         write_bytes(chrome() / "Cookies", 3);
         write_bytes(local() / "Microsoft" / "Edge" / "User Data" / "Default" / "Cookies", 4);
         // Image names match ignoring case but in full, so CHROME.EXE marks Chrome running while
         // msedge.exe.old leaves Edge stopped.
         run_processes({"CHROME.EXE", "msedge.exe.old"});
       },
       {{"list_browser_cleanup", "{}",
         success("[" + row("chrome", "Google Chrome", true, 0, 3) + "," +
                 row("edge", "Microsoft Edge", false, 0, 4) + "]")},
        {"run_browser_cleanup", R"({"id":"chrome"})",
         failure("Google Chrome is running - close it first")}}},
      {"both Opera rows run while opera.exe does",
       [&] {
         // Opera's profile is under roaming and Opera GX's under local; Code Cache counts toward
         // cache_bytes (2).
         write_bytes(roaming() / "Opera Software" / "Opera Stable" / "Cookies", 1);
         write_bytes(local() / "Opera Software" / "Opera GX Stable" / "Code Cache" / "c", 2);
         // Both Opera rows share one executable, so this single process marks both as running and
         // refuses a run of opera_gx.
         run_processes({"opera.exe"});
       },
       {{"list_browser_cleanup", "{}",
         success("[" + row("opera", "Opera", true, 0, 1) + "," +
                 row("opera_gx", "Opera GX", true, 2, 0) + "]")},
        {"run_browser_cleanup", R"({"id":"opera_gx"})",
         failure("Opera GX is running - close it first")}}},
      {"ids are case-sensitive",
       [&] { write_bytes(chrome() / "Cookies", 3); },
       {{"run_browser_cleanup", R"({"id":"Chrome"})", failure("unknown browser: Chrome")}}},
  };
  // Folders are removed, LOCALAPPDATA is restored because an earlier case may have cleared it, and
  // the process list is emptied. All of this happens before setup, so no case inherits another's
  // state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(local());
    fs::remove_all(roaming() / "Mozilla");
    fs::remove_all(roaming() / "Opera Software");
    local_env_.emplace("LOCALAPPDATA", path_to_utf8(local()));
    run_processes({});
    c.setup();
    for (const Check& check : c.checks) {
      SCOPED_TRACE(check.command);
      EXPECT_EQ(call(check.command, check.args), check.reply);
      // Only runs are checked against the audit log. The entry keeps the id as sent, e.g.
      // browser_cleanup Chrome failed: unknown browser: Chrome.
      if (check.command == std::string("run_browser_cleanup")) {
        // Every outcome leaves its entry, with the id as it came.
        const std::string id = nlohmann::json::parse(check.args)["id"];
        // The failure reply's json is a JSON string, and parsing it gives the bare message, e.g.
        // no profile found. The conversion to std::string throws if it were anything else.
        const std::string text = nlohmann::json::parse(check.reply.json);
        EXPECT_EQ(audit_log().back(), "browser_cleanup " + id + " failed: " + text);
      }
    }
  }
  // Checked once after all cases, so it covers every refused run together.
  EXPECT_TRUE(recycled().empty()) << "no refused call moved anything";
}

TEST_F(BrowserCleanupTest, EmptyingMovesTheCachesThenEachDatabaseBeforeItsCompanions) {
  write_bytes(chrome() / "Cache" / "Cache_Data" / "f", 200);
  write_bytes(chrome() / "Network" / "Cookies", 100);
  write_bytes(chrome() / "Network" / "Cookies-wal", 50);
  write_bytes(chrome() / "Network" / "Cookies-journal", 30);
  // 300 = 200 for the Cache folder plus 100 for Cookies. The 50 and 30 bytes of the companions are
  // moved but not counted.
  EXPECT_EQ(call("run_browser_cleanup", R"({"id":"chrome"})"), success(R"({"freed_bytes":300})"));
  const fs::path network = chrome() / "Network";
  // The Cache folder goes as one item, then the database, then its companions in that order.
  EXPECT_EQ(recycled(),
            (std::vector<std::string>{
                path_to_utf8(chrome() / "Cache"), path_to_utf8(network / "Cookies"),
                path_to_utf8(network / "Cookies-wal"), path_to_utf8(network / "Cookies-journal")}));
  // Once the database has moved, no cookie database path is reported for chrome.
  EXPECT_EQ(cookie_db_path("chrome"), std::nullopt);
  // A successful run logs exactly one entry, ending in ok.
  EXPECT_EQ(audit_log(), std::vector<std::string>{"browser_cleanup chrome ok"});
}

TEST_F(BrowserCleanupTest, ADatabaseThatCannotMoveKeepsItsCompanionsBesideIt) {
  write_bytes(chrome() / "Code Cache" / "js" / "i", 20);
  write_bytes(chrome() / "Network" / "Cookies", 100);
  write_bytes(chrome() / "Network" / "Cookies-wal", 50);
  write_bytes(chrome() / "Network" / "Cookies-shm", 8);
  // ASSERT, because without the refusal in place the rest of the test checks nothing.
  ASSERT_TRUE(platform::sim::refuse_recycling(sim_root(), chrome() / "Network" / "Cookies").ok());
  // Only the 20 bytes of Code Cache are freed. The database stays, and its -wal and -shm files are
  // kept beside it rather than moved alone.
  EXPECT_EQ(call("run_browser_cleanup", R"({"id":"chrome"})"), success(R"({"freed_bytes":20})"));
  EXPECT_EQ(recycled(), std::vector<std::string>{path_to_utf8(chrome() / "Code Cache")});
  EXPECT_EQ(cookie_db_path("chrome"), chrome() / "Network" / "Cookies");
  EXPECT_TRUE(fs::exists(chrome() / "Network" / "Cookies-wal"));
  EXPECT_TRUE(fs::exists(chrome() / "Network" / "Cookies-shm"));
}

// Firefox keeps the cache of a profile in its counterpart under LOCALAPPDATA; a cache2 in the
// roaming profile itself goes too.
TEST_F(BrowserCleanupTest, FirefoxsCacheIsFoundInTheLocalCounterpartOfItsProfile) {
  // The trailing slash in Path must not keep the profile from being found.
  write_file(firefox() / "profiles.ini",
             "[Profile0]\nPath=Profiles/abc.default-release/\nDefault=1\n");
  const fs::path profile = firefox() / "Profiles" / "abc.default-release";
  // The same relative path under local()'s Mozilla/Firefox is where this profile's cache lives.
  const fs::path counterpart = local() / "Mozilla" / "Firefox" / "Profiles" / "abc.default-release";
  write_bytes(profile / "cookies.sqlite", 10);
  write_bytes(counterpart / "cache2" / "entries" / "e", 300);
  write_bytes(counterpart / "startupCache" / "s", 7);
  // cache_bytes 300 comes from the counterpart's cache2 only; startupCache's 7 bytes are not
  // counted.
  EXPECT_EQ(call("list_browser_cleanup"),
            success("[" + row("firefox", "Mozilla Firefox", false, 300, 10) + "]"));
  // 310 = 300 cache bytes plus 10 cookie bytes.
  EXPECT_EQ(call("run_browser_cleanup", R"({"id":"firefox"})"), success(R"({"freed_bytes":310})"));
  EXPECT_EQ(recycled(), (std::vector<std::string>{path_to_utf8(counterpart / "cache2"),
                                                  path_to_utf8(profile / "cookies.sqlite")}));
  EXPECT_TRUE(fs::exists(counterpart / "startupCache" / "s")) << "only the cache goes";

  // On the second run, cache2 is moved from both places, 4 + 5 = 9 bytes. The cookie database is
  // already gone and adds nothing.
  write_bytes(profile / "cache2" / "r", 4);
  write_bytes(counterpart / "cache2" / "e", 5);
  EXPECT_EQ(call("run_browser_cleanup", R"({"id":"firefox"})"), success(R"({"freed_bytes":9})"));
  EXPECT_FALSE(fs::exists(profile / "cache2"));
  EXPECT_FALSE(fs::exists(counterpart / "cache2"));
}

#endif

}  // namespace
}  // namespace zintrel
