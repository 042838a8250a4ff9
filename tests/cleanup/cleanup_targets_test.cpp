// The cleanup targets through the command layer: previews, whole and selected runs, in process
// and through the elevated instance, and the payload the instance receives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cleanup/cleanup_runs.h"
#include "cleanup/cleanup_targets.h"
#include "commands/command_harness.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "support/test_support.h"
#include "support/wine_host.h"

#ifndef _WIN32
#include <future>
#include <thread>

#include "cleanup/recycle_fixture.h"
#include "platform/error_messages.h"
#include "platform/process.h"
#include "platform/sim/state/sim_pc.h"
#endif

namespace zintrel {
namespace {
namespace fs = std::filesystem;

// Each payload is parsed. A success is rendered as id[name,...] and is also rebuilt with
// build_cleanup_selection, which must give back the exact input text, so parsing and building stay
// inverse. For example "winupdate_cache_cleanup|a b.txt|c" splits at both bars into the id and the
// names "a b.txt" and "c". A trailing bar or a doubled bar leaves an empty name, which is refused
// as an invalid item name rather than dropped.
TEST(CleanupSelectionTest, PayloadsSplitAtEveryBarAndKeepEmptyFields) {
  struct Case {
    std::string payload;
    std::string outcome;  // the selection as "id[name,...]", or the error
  } cases[] = {
      {"winupdate_cache_cleanup", "winupdate_cache_cleanup[]"},
      {"winupdate_cache_cleanup|a b.txt|c", "winupdate_cache_cleanup[a b.txt,c]"},
      {"|x", "invalid cleanup payload"},
      {"", "invalid cleanup payload"},
      {"winupdate_cache_cleanup|", "invalid item name"},
      {"winupdate_cache_cleanup|a||b", "invalid item name"},
      {"winupdate_cache_cleanup|..", "invalid item name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto parsed = parse_cleanup_selection(c.payload);
    std::string outcome;
    if (parsed.ok()) {
      outcome = parsed->id + "[";
      for (std::size_t i = 0; i < parsed->names.size(); ++i) {
        outcome += (i ? "," : "") + parsed->names[i];
      }
      outcome += "]";
      EXPECT_EQ(build_cleanup_selection(*parsed), c.payload) << "builds back the same text";
    } else {
      outcome = parsed.error();
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

// Names are checked one at a time with validate_item_name. The refused list covers the empty name,
// the two dot names, both path separators, the payload's bar, a colon, a tab and the escaped byte
// strings after it. The NUL entry is built with an explicit length of 4 so that the zero stays
// inside the string.
TEST(CleanupSelectionTest, NamesThatCouldLeaveTheFolderOrBreakThePayloadAreRefused) {
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "b|c", "a:b", "tab\there",
                                std::string("nul\0", 4), "\x7F", "x\xC2\x85", "\xC2\x9F", "\xFF"}) {
    EXPECT_FALSE(validate_item_name(name).ok()) << name;
  }
  // Only exactly "." and ".." are refused, so "..." and ". ." pass, as do a name with spaces, one
  // starting with ~$ and the two escaped byte strings listed here.
  for (const std::string& name :
       std::vector<std::string>{"...", ". .", "a b.tmp", "\xC2\xA0", "\xE2\x80\xA8", "~$x"}) {
    EXPECT_TRUE(validate_item_name(name).ok()) << name;
  }
}

// The writer emits the keys in the order freed_bytes, deleted_count, skipped_count. The reader is
// checked for keys in another order, an unknown key, a missing key and a repeated key.
TEST(CleanupResultTest, ReadsTheThreeKeysInAnyOrderEachExactlyOnce) {
  EXPECT_EQ(write_json(serialize_cleanup_result({30, 2, 1}), JsonLayout::compact).value(),
            R"({"freed_bytes":30,"deleted_count":2,"skipped_count":1})");
  // Collapses each outcome to one string: the JSON parse error, the deserializer's description, or
  // the three counts joined by slashes. One comparison then covers both success and failure.
  const auto read = [](std::string_view text) -> std::string {
    auto value = parse_json(text);
    if (!value.ok()) return value.error().text();
    auto result = deserialize_cleanup_result(*value);
    if (!result.ok()) return result.error().description;
    return std::to_string(result->freed_bytes) + "/" + std::to_string(result->deleted_count) + "/" +
           std::to_string(result->skipped_count);
  };
  // Keys in a different order plus an extra key "other" holding an array still read as 30/2/1.
  EXPECT_EQ(read(R"({"skipped_count":1,"other":[],"freed_bytes":30,"deleted_count":2})"), "30/2/1");
  EXPECT_EQ(read(R"({"freed_bytes":30,"deleted_count":2})"), "missing field `skipped_count`");
  // A key seen twice is refused even though both values are valid numbers; neither value wins.
  EXPECT_EQ(read(R"({"freed_bytes":1,"deleted_count":2,"skipped_count":1,"freed_bytes":3})"),
            "duplicate field `freed_bytes`");
}

// Only an absolute WINDIR is used. An unset, empty or relative value falls back to C:\Windows, and
// SoftwareDistribution/Download is appended in every case.
TEST(CleanupTargetDirTest, TheWindowsUpdateCacheFollowsWindirOrFallsBackOnCWindows) {
  const fs::path tail = fs::path("SoftwareDistribution") / "Download";
#ifdef _WIN32
  // Whether a path is absolute depends on the host's path rules, so the absolute case needs a
  // drive letter on Windows and a leading slash elsewhere.
  const std::string absolute = "D:\\Win";
#else
  const std::string absolute = "/srv/Win";
#endif
  struct Case {
    std::optional<std::string> windir;
    fs::path folder;
  } cases[] = {
      {absolute, path_from_utf8(absolute) / tail},
      {std::nullopt, path_from_utf8("C:\\Windows") / tail},
      {"", path_from_utf8("C:\\Windows") / tail},
      {"relative", path_from_utf8("C:\\Windows") / tail},
  };
  for (const Case& c : cases) {
    // Each case sets WINDIR for its own iteration; nullopt stands for an unset variable, shown as
    // "unset" in a failure message.
    testing::ScopedEnv windir("WINDIR", c.windir);
    EXPECT_EQ(cleanup_target_dir(kWindowsUpdateCleanupId), c.folder) << c.windir.value_or("unset");
  }
  // The id lookup is exact: the upper-case spelling of temp_cleanup gets no folder at all.
  EXPECT_FALSE(cleanup_target_dir("TEMP_CLEANUP"));
}

using testing::failure;
using testing::success;

#ifndef _WIN32  // the simulated PC's folders, Recycle Bin and elevated instance

// Runs the cleanup commands against the simulated PC's folders. SetUp makes an empty Temp under
// the user's profile and an empty update cache under Windows, and windir_ points WINDIR at the
// simulated Windows folder so that the update-cache target resolves to update_cache().
class CleanupTest : public testing::RecycleBinTest {
 protected:
  void SetUp() override {
    RecycleBinTest::SetUp();
    // Both folders exist at the start of every test, so a test that wants a missing one removes it
    // itself, as the unreadable-folder case does.
    ASSERT_TRUE(platform::create_directories(temp()).ok());
    ASSERT_TRUE(platform::create_directories(update_cache()).ok());
  }

  fs::path temp() const { return sim_root() / "Users" / "User" / "AppData" / "Local" / "Temp"; }
  fs::path update_cache() const {
    return sim_root() / "Windows" / "SoftwareDistribution" / "Download";
  }

  // Replaces the ElevationAccess registered by CommandTest::SetUp, which changes how the
  // update-cache runs reach elevated rights.
  void use(ElevationAccess access) {
    app().states().manage(std::make_shared<ElevationAccess>(std::move(access)));
  }

  // Sends the id as the only argument and returns the reply's JSON as a parsed object, for
  // field-by-field checks.
  nlohmann::json preview(std::string_view id) {
    const host::Reply reply = call("preview_cleanup", R"({"id":")" + std::string(id) + R"("})");
    EXPECT_TRUE(reply.success) << reply.json;
    return nlohmann::json::parse(reply.json);
  }

  // As a member, WINDIR is set when the fixture is built, before SetUp, and stays set for the
  // whole test.
  testing::ScopedEnv windir_{"WINDIR", path_to_utf8(sim_root() / "Windows")};
};

// 501 entries is one more than the 500 listed, so the preview must count all 501 and their bytes
// while reporting truncated.
TEST_F(CleanupTest, APreviewCountsEverythingButListsTheFiveHundredLargestInAStableOrder) {
  // File fN holds N % 7 bytes, so sizes run from 0 to 6 and many files tie; f13, for example,
  // holds 6.
  for (int i = 0; i < 501; ++i) write_bytes(temp() / ("f" + std::to_string(i)), i % 7);
  auto listed = platform::list_directory(temp());
  ASSERT_TRUE(listed.ok());
  // Largest first; among equal sizes, the order the folder lists them in.
  std::vector<std::pair<std::size_t, std::string>> expected;
  std::uint64_t total = 0;
  for (const fs::path& name : *listed) {
    // Recovers each size from the name: "f13" loses its leading f, and 13 % 7 gives 6, matching
    // what write_bytes wrote.
    const std::size_t size = std::stoul(path_to_utf8(name).substr(1)) % 7;
    expected.emplace_back(size, path_to_utf8(name));
    total += size;
  }
  // stable_sort on size alone keeps the listing order among ties, which is the order the preview
  // must give; a plain sort could reorder ties.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });

  const nlohmann::json shown = preview(kTempCleanupId);
  EXPECT_EQ(shown["item_count"], 501);
  EXPECT_EQ(shown["total_bytes"], total);
  EXPECT_EQ(shown["truncated"], true);
  EXPECT_EQ(shown["accessible"], true);
  // ASSERT rather than EXPECT, because the loop below indexes 500 entries.
  ASSERT_EQ(shown["items"].size(), 500u);
  for (std::size_t i = 0; i < 500; ++i) {
    EXPECT_EQ(shown["items"][i]["name"], expected[i].second) << i;
    EXPECT_EQ(shown["items"][i]["bytes"], expected[i].first) << i;
  }
}

// sub counts the 30 bytes of its three 10-byte files and is marked is_dir. link is a directory
// symlink, yet it is reported as a non-folder whose bytes equal the length of its target's path.
// The 100000 bytes behind it are neither counted nor listed.
TEST_F(CleanupTest, AFolderCountsWhatItHoldsAndALinkOnlyItself) {
  for (const char* name : {"a", "b", "c"}) write_bytes(temp() / "sub" / name, 10);
  const fs::path large = sim_root() / "large";
  write_bytes(large / "big.bin", 100000);
  // The link's target lies outside Temp, directly under the simulated root.
  fs::create_directory_symlink(large, temp() / "link");
  EXPECT_EQ(call("preview_cleanup", R"({"id":"temp_cleanup"})"),
            success(R"({"items":[{"name":")" + std::string("link") +
                    R"(","is_dir":false,"bytes":)" + std::to_string(path_to_utf8(large).size()) +
                    R"(},{"name":"sub","is_dir":true,"bytes":30}],"total_bytes":)" +
                    std::to_string(path_to_utf8(large).size() + 30) +
                    R"(,"item_count":2,"truncated":false,"accessible":true})"));
}

// An existing empty folder reports accessible true. A missing one reports the same zero totals
// with accessible false, and both replies are successes.
TEST_F(CleanupTest, AnEmptyOrUnreadableFolderIsNoError) {
  EXPECT_EQ(call("preview_cleanup", R"({"id":"temp_cleanup"})"),
            success(R"({"items":[],"total_bytes":0,"item_count":0,"truncated":false,)"
                    R"("accessible":true})"));
  fs::remove_all(update_cache());
  EXPECT_EQ(call("preview_cleanup", R"({"id":"winupdate_cache_cleanup"})"),
            success(R"({"items":[],"total_bytes":0,"item_count":0,"truncated":false,)"
                    R"("accessible":false})"));
  // Ids match exactly, so the upper-case spelling is an unknown action and a failure, unlike a
  // missing folder.
  EXPECT_EQ(call("preview_cleanup", R"({"id":"TEMP_CLEANUP"})"),
            failure("unknown cleanup action: TEMP_CLEANUP"));
}

// Freed 12 is one.tmp's 5 plus the 7 inside dir. dir moves as a single entry, so deleted_count is
// 2 and the recycle record holds two paths. locked.tmp, which the simulated bin refuses, stays put
// and is the one skipped.
TEST_F(CleanupTest, AWholeRunMovesEveryEntryAndCountsWhatStays) {
  write_bytes(temp() / "one.tmp", 5);
  write_bytes(temp() / "dir" / "inner.tmp", 7);
  write_bytes(temp() / "locked.tmp", 11);
  ASSERT_TRUE(platform::sim::refuse_recycling(sim_root(), temp() / "locked.tmp").ok());
  EXPECT_EQ(call("run_cleanup", R"({"id":"temp_cleanup"})"),
            success(R"({"freed_bytes":12,"deleted_count":2,"skipped_count":1})"));
  EXPECT_TRUE(fs::exists(temp() / "locked.tmp"));
  EXPECT_FALSE(fs::exists(temp() / "dir"));
  EXPECT_EQ(recycled().size(), 2u);
  EXPECT_EQ(audit_log(), std::vector<std::string>{"cleanup temp_cleanup ok"});

  // An unknown id fails and is still audited, with the reason after "failed:".
  EXPECT_EQ(call("run_cleanup", R"({"id":"TEMP_CLEANUP"})"),
            failure("unknown cleanup action: TEMP_CLEANUP"));
  EXPECT_EQ(audit_log().back(),
            "cleanup TEMP_CLEANUP failed: unknown cleanup action: TEMP_CLEANUP");
  // temp_cleanup runs in process, so no call in this test reaches the launcher.
  EXPECT_TRUE(launcher.calls().empty());
}

// Freed 7 is b's 4 bytes plus a's 3. "gone" does not exist and counts as skipped, while c is never
// named and stays. Moves follow the order of the names, b before a, not the folder's order.
TEST_F(CleanupTest, ASelectedRunMovesTheNamedEntriesAndCountsTheMissingOnes) {
  write_bytes(temp() / "a", 3);
  write_bytes(temp() / "b" / "x", 4);
  write_bytes(temp() / "c", 5);
  EXPECT_EQ(call("run_cleanup_selected", R"({"id":"temp_cleanup","names":["b","gone","a"]})"),
            success(R"({"freed_bytes":7,"deleted_count":2,"skipped_count":1})"));
  EXPECT_EQ(recycled(),
            (std::vector<std::string>{path_to_utf8(temp() / "b"), path_to_utf8(temp() / "a")}));
  EXPECT_TRUE(fs::exists(temp() / "c"));
  // The detail counts the three names sent, the missing one included.
  EXPECT_EQ(audit_log(),
            std::vector<std::string>{"cleanup temp_cleanup ok (detail: 3 selected items)"});
}

// Each of the four name lists holds one refused name, and "a" exists in both folders, yet nothing
// moves: the whole list is checked before any entry is touched. This holds for the in-process temp
// run and for the update-cache run, which never launches the instance.
TEST_F(CleanupTest, ARefusedNameMovesNothingOnEitherRoad) {
  write_bytes(temp() / "a", 3);
  write_bytes(update_cache() / "a", 3);
  for (const char* names : {R"(["a","b|c"])", R"(["a:b"])", R"(["a","x\u0085"])", R"(["a",""])"}) {
    for (const char* id : {"temp_cleanup", "winupdate_cache_cleanup"}) {
      SCOPED_TRACE(std::string(id) + " " + names);
      EXPECT_EQ(call("run_cleanup_selected",
                     R"({"id":")" + std::string(id) + R"(","names":)" + names + "}"),
                failure("invalid item name"));
    }
  }
  EXPECT_TRUE(recycled().empty());
  EXPECT_TRUE(launcher.calls().empty());
  // 4 is one line for each of the four names lists, all written by the temp_cleanup calls.
  EXPECT_EQ(audit_log().size(), 4u) << "only the runs in process audit their refusal";
}

// With through_instance, the update-cache runs go through the elevated instance, which leaves its
// counts in the result file. The command reads them back, and the file is gone after each call.
TEST_F(CleanupTest, TheUpdateCacheRunsInTheElevatedInstanceAndItsResultIsReadBack) {
  use(through_instance());
  write_bytes(update_cache() / "pkg1.cab", 40);
  write_bytes(update_cache() / "pkg2" / "part.bin", 2);
  write_bytes(update_cache() / "keep.cab", 9);
  // pkg2's 2 bytes are freed and "absent" is skipped; pkg1.cab and keep.cab are not named and
  // stay.
  EXPECT_EQ(
      call("run_cleanup_selected", R"({"id":"winupdate_cache_cleanup","names":["pkg2","absent"]})"),
      success(R"({"freed_bytes":2,"deleted_count":1,"skipped_count":1})"));
  EXPECT_FALSE(data_file_exists(kCleanupResultFileName));
  // The whole run then moves the two remaining entries: 40 + 9 = 49 bytes.
  EXPECT_EQ(call("run_cleanup", R"({"id":"winupdate_cache_cleanup"})"),
            success(R"({"freed_bytes":49,"deleted_count":2,"skipped_count":0})"));
  EXPECT_FALSE(data_file_exists(kCleanupResultFileName));
  // Each elevated run is preceded in the audit log by a system restore point.
  EXPECT_EQ(audit_log(), (std::vector<std::string>{
                             "restore-point system ok",
                             "cleanup winupdate_cache_cleanup ok (detail: 2 selected items)",
                             "restore-point system ok", "cleanup winupdate_cache_cleanup ok"}));
}

// With no names the payload is the id with no bar, since a trailing bar would parse as an empty,
// invalid name.
TEST_F(CleanupTest, AnEmptySelectionSendsTheIdAlone) {
  // The launcher's failure text becomes the reply unchanged, and nothing is audited for it.
  launcher.answer = Fail("the elevated action exited with code 1");
  EXPECT_EQ(call("run_cleanup_selected", R"({"id":"winupdate_cache_cleanup","names":[]})"),
            failure("the elevated action exited with code 1"));
  EXPECT_EQ(launcher.calls(),
            std::vector<std::string>{"--elevated-cleanup-sel winupdate_cache_cleanup"});
  EXPECT_TRUE(audit_log().empty());
}

// The simulated elevation declines consent, and both commands get the same arguments. A result
// file planted before each call must not be read as that call's answer.
TEST_F(CleanupTest, ADeclinedPromptIsTheAnswerAndClearsAStaleResult) {
  use(through_instance());
  set_state(platform::sim::kElevationState,
            Json{{"processes_start_elevated", false}, {"consent", "decline"}});
  write_bytes(update_cache() / "pkg.cab", 40);
  for (const char* command : {"run_cleanup", "run_cleanup_selected"}) {
    SCOPED_TRACE(command);
    write_data_file(kCleanupResultFileName,
                    R"({"freed_bytes":1,"deleted_count":1,"skipped_count":0})");
    EXPECT_EQ(
        call(command, R"({"id":"winupdate_cache_cleanup","names":["pkg.cab"]})"),
        failure("elevation was cancelled or failed: " + platform::windows_error(1223).text()));
    // Removing the stale file keeps a later run from reading these counts as its own.
    EXPECT_FALSE(data_file_exists(kCleanupResultFileName));
  }
  EXPECT_TRUE(audit_log().empty());
  EXPECT_TRUE(fs::exists(update_cache() / "pkg.cab"));
}

// Two whole runs start at once through the instance. The replies are sorted because either may
// finish first. One moves the 40-byte package and the other finds nothing, so each read its own
// counts rather than the other's.
TEST_F(CleanupTest, TwoRunsStartedTogetherEachReadTheirOwnResult) {
  use(through_instance());
  write_bytes(update_cache() / "pkg.cab", 40);
  auto first = std::async(std::launch::async, [&] {
    return call("run_cleanup", R"({"id":"winupdate_cache_cleanup"})");
  });
  const host::Reply second = call("run_cleanup", R"({"id":"winupdate_cache_cleanup"})");
  std::vector<std::string> replies{first.get().json, second.json};
  std::sort(replies.begin(), replies.end());
  // The runs take turns: one moved the package, the other found the folder empty.
  EXPECT_EQ(replies, (std::vector<std::string>{
                         R"({"freed_bytes":0,"deleted_count":0,"skipped_count":0})",
                         R"({"freed_bytes":40,"deleted_count":1,"skipped_count":0})"}));
}

// in_process means this process already has the rights, so the run happens here and no result file
// is written or read.
TEST_F(CleanupTest, ElevatedTheUpdateCacheRunsHereWithNoResultFile) {
  use(in_process());
  write_bytes(update_cache() / "pkg.cab", 40);
  EXPECT_EQ(call("run_cleanup", R"({"id":"winupdate_cache_cleanup"})"),
            success(R"({"freed_bytes":40,"deleted_count":1,"skipped_count":0})"));
  EXPECT_FALSE(data_file_exists(kCleanupResultFileName));
  EXPECT_EQ(audit_log(), std::vector<std::string>{"cleanup winupdate_cache_cleanup ok"});
}

// Plants a link under the result file's name, pointing at another file in the data folder, then
// runs the program itself as a child that does a whole update-cache run.
TEST_F(CleanupTest, TheInstanceNeverWritesItsResultThroughAPlantedLink) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  const fs::path victim = data_dir() / "victim.txt";
  testing::write_text(victim, "keep me");
  fs::create_symlink(victim, data_dir() / kCleanupResultFileName);
  auto run = platform::run_child(testing::sibling_program("zintrel"),
                                 {"--elevated-cleanup", "winupdate_cache_cleanup"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 0) << run->standard_error;
  EXPECT_EQ(testing::read_text(victim), "keep me");
  // The link itself is replaced by a regular file holding the counts, and the file it pointed to
  // keeps its text.
  EXPECT_FALSE(fs::is_symlink(data_dir() / kCleanupResultFileName));
  EXPECT_EQ(testing::read_text(data_dir() / kCleanupResultFileName),
            R"({"freed_bytes":0,"deleted_count":0,"skipped_count":0})");
}

#endif

// The working folder of the process, changed for one test and put back when it ends.
class ScopedWorkingFolder {
 public:
  // previous_ is taken before the change, so the destructor restores the folder the test started
  // in.
  explicit ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedWorkingFolder() { fs::current_path(previous_); }
  // Not copyable, so the working folder is restored exactly once.
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  fs::path previous_;
};

// Built on CommandTest alone, without the Recycle Bin fixture, so the temporary folder comes from
// what this test sets.
class UnresolvedTempTest : public testing::CommandTest {};

// Without a temporary folder, or with one that is not absolute, the target names no folder: a
// listing would otherwise be of the working folder. On Windows a TMP longer than a path may be
// leaves the system without one; on the simulated PC the folder follows the PC's root, here
// named relative to the working folder.
TEST_F(UnresolvedTempTest, NothingOfTheWorkingFolderIsListedOrMoved) {
  testing::TempDir work;
#ifdef _WIN32
  // A TMP of 300 characters. If temp_folder still resolves, the system found the folder some other
  // way and the test has nothing to check.
  testing::ScopedEnv tmp("TMP", std::string(300, 'x'));
  if (platform::temp_folder().ok()) GTEST_SKIP() << "this system still finds a temporary folder";
  const fs::path kept = work.path() / "keep.txt";
  ScopedWorkingFolder in_work(work.path());
#else
  ScopedWorkingFolder in_work(work.path());
  // A relative simulated root makes temp_folder return a relative path, which the assert below
  // confirms.
  testing::ScopedEnv relative_root("ZINTREL_SIM_ROOT", "pc");
  auto temp = platform::temp_folder();
  ASSERT_TRUE(temp.ok() && temp->is_relative()) << path_to_utf8(temp.value_or(fs::path()));
  // keep.txt is placed where that relative temp path lands inside the working folder, which is
  // exactly what a listing of the unresolved path would reach.
  const fs::path kept = work.path() / *temp / "keep.txt";
  ASSERT_TRUE(platform::create_directories(kept.parent_path()).ok());
#endif
  testing::write_text(kept, "keep");

  // The preview, the whole run and the selected run all see no folder: an empty preview with
  // accessible false, zero counts, and keep.txt counted as skipped rather than moved.
  EXPECT_EQ(call("preview_cleanup", R"({"id":"temp_cleanup"})"),
            success(R"({"items":[],"total_bytes":0,"item_count":0,"truncated":false,)"
                    R"("accessible":false})"));
  EXPECT_EQ(call("run_cleanup", R"({"id":"temp_cleanup"})"),
            success(R"({"freed_bytes":0,"deleted_count":0,"skipped_count":0})"));
  EXPECT_EQ(call("run_cleanup_selected", R"({"id":"temp_cleanup","names":["keep.txt"]})"),
            success(R"({"freed_bytes":0,"deleted_count":0,"skipped_count":1})"));
  // The file's text is unchanged, so nothing was moved or deleted.
  EXPECT_EQ(testing::read_text(kept), "keep");
}

#ifdef _WIN32  // the system's shell, under Wine on the build machines
// Uses the real temporary folder and the system shell. SetUp makes zintrel-recycle-test there,
// holding recycled.txt, and TearDown removes that folder.
class RecycleBinMoveTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    auto temp = platform::temp_folder();
    ASSERT_TRUE(temp.ok()) << temp.error().text();
    folder_ = *temp / "zintrel-recycle-test";
    ASSERT_TRUE(platform::create_directories(folder_).ok());
    testing::write_text(file(), "to the bin");
  }
  void TearDown() override {
    // The error_code overload keeps a missing or undeletable folder from throwing during teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    CommandTest::TearDown();
  }
  fs::path file() const { return folder_ / "recycled.txt"; }

  fs::path folder_;
};

// Wine 8's shell creates the file operation, but every method of it is a stub answering
// E_NOTIMPL (SetOperationFlags first): nothing can go to its bin, and nothing may be deleted
// instead. On Windows the file leaves its folder for the bin.
TEST_F(RecycleBinMoveTest, TheFileGoesToTheBinOrStaysWhereItWasWithTheShellsRefusal) {
  // The move goes through the real shell; which branch is checked depends on running_under_wine().
  const SysStatus moved = platform::move_to_recycle_bin(file());
  if (testing::running_under_wine()) {
    ASSERT_FALSE(moved.ok()) << "Wine 8 has learnt to recycle: pin the move and the bin instead";
    // The code is compared as an unsigned 32-bit value. The file must still hold its text, so
    // nothing was deleted in place of the move.
    EXPECT_EQ(moved.error().code, 0x80004001u) << moved.error().text();
    EXPECT_EQ(testing::read_text(file()), "to the bin");
  } else {
    ASSERT_TRUE(moved.ok()) << moved.error().text();
    EXPECT_FALSE(fs::exists(file()));
  }
}

// The selected run of the temporary folder counts the entry the shell would not take as skipped
// and leaves it in place.
TEST_F(RecycleBinMoveTest, ASelectedCleanupCountsARefusedMoveAsSkipped) {
  // The check only means something where the shell refuses moves.
  if (!testing::running_under_wine()) GTEST_SKIP() << "Windows' shell recycles";
  // Names the test folder itself, an entry of the temporary folder, so the selected run tries to
  // recycle that folder through the shell.
  const std::string args = R"({"id":"temp_cleanup","names":["zintrel-recycle-test"]})";
  EXPECT_EQ(call("run_cleanup_selected", args),
            success(R"({"freed_bytes":0,"deleted_count":0,"skipped_count":1})"));
  EXPECT_EQ(testing::read_text(file()), "to the bin");
}
#endif

}  // namespace
}  // namespace zintrel
