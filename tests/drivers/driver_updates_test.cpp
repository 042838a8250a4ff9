// Driver updates without Windows Update: reading the scripts' outputs, the payload, the hand-over
// through a stand-in launcher, and the elevated side's writing of the outcome file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "common/base64.h"
#include "drivers/driver_updates.h"
#include "platform/files.h"
#include "support/fake_app.h"
#include "support/test_support.h"
#include "tweaks/tweak_test_support.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::FakeApp;
using testing::FakeLauncher;
using testing::TempDir;

// Tests the driver-update path that works without the Windows Update screens, from the scripts'
// output to the outcome file. parse_install_result checks the install script's JSON against the
// number of distinct requested titles. parse_install_outcome and serialize_install_outcome carry
// the hand-over record. driver_update_search_from_output turns every search fault into an error
// beside an empty list. install_driver_updates launches an elevated action, then reads and deletes
// the outcome file that action wrote in the app data folder, one call at a time.
// install_driver_updates_elevated checks its payload before creating any folder, then writes the
// outcome file itself.
std::string error_or_empty(const Result<InstallOutcome>& result) {
  return result.ok() ? std::string() : result.error();
}

// The failed count is derived, not read. In the first case the script claims 7 failures, but three
// distinct titles minus two installed gives 1. So an absent failed key is accepted, surrounding
// blanks and line breaks are tolerated, and 3 installs over 2 distinct titles is an error rather
// than a negative failure count.
TEST(InstallResultTest, CountsComeFromTheDistinctRequestedTitles) {
  struct Case {
    const char* output;
    std::uint64_t distinct;
    Result<InstallOutcome> expected;
  };
  // Each parse failure keeps the JSON reader's own text after a fixed prefix, so a missing reboot
  // key, a repeated installed key or an array in place of an object each report their position.
  const Case cases[] = {
      {R"({"installed":2,"failed":7,"reboot":true})", 3, InstallOutcome{2, 1, true}},
      {" \r\n{\"installed\":1,\"reboot\":false}\r\n", 1, InstallOutcome{1, 0, false}},
      {R"({"installed":3,"reboot":false})", 2,
       Fail("driver install result exceeds the requested update count")},
      {"", 1,
       Fail("unexpected driver install result: EOF while parsing a value at line 1 column 0")},
      {R"({"installed":1})", 1,
       Fail("unexpected driver install result: missing field `reboot` at line 1 column 15")},
      {R"({"installed":1,"installed":1,"reboot":true})", 1,
       Fail("unexpected driver install result: duplicate field `installed` at line 1 column 26")},
      {R"([1])", 1,
       Fail("unexpected driver install result: invalid type: a sequence, expected struct "
            "ResultFields at line 1 column 3")},
  };
  for (const Case& c : cases) {
    const auto result = parse_install_result(c.output, c.distinct);
    // Comparing the success flags first keeps the dereference and the error() call below on the
    // side each case expects; on a mismatch the streamed text shows the output and any error.
    ASSERT_EQ(result.ok(), c.expected.ok()) << c.output << ": " << error_or_empty(result);
    if (result.ok()) {
      EXPECT_EQ(*result, *c.expected) << c.output;
    } else {
      EXPECT_EQ(result.error(), c.expected.error()) << c.output;
    }
  }
}

// Unlike the script's output, the hand-over record uses the key reboot_required and keeps the
// failed count as written (2 here). Its errors carry no prefix.
TEST(InstallOutcomeTest, TheHandOverRecordNeedsAllThreeKeys) {
  const auto read = parse_install_outcome(R"({"installed":1,"failed":2,"reboot_required":true})");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, (InstallOutcome{1, 2, true}));
  // Serialising the parsed record gives back the same compact text, so the key order is installed,
  // failed, reboot_required.
  EXPECT_EQ(write_json(serialize_install_outcome(*read), JsonLayout::compact).value(),
            R"({"installed":1,"failed":2,"reboot_required":true})");
  const auto missing = parse_install_outcome(R"({"installed":1,"failed":2})");
  ASSERT_FALSE(missing.ok());
  // Column 26 is the closing brace, where the reader finds the key absent.
  EXPECT_EQ(missing.error().text(), "missing field `reboot_required` at line 1 column 26");
  // A bare boolean is rejected by type; column 4 is the last letter of true.
  const auto wrong = parse_install_outcome("true");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().text(),
            "invalid type: boolean `true`, expected struct InstallOutcome at line 1 column 4");
}

// Every case, including a failed PowerShell start, yields a reply with an updates array and an
// error field, so a fault and an empty search have the same shape and differ only in error.
TEST(DriverUpdateSearchTest, EveryFaultEndsUpInErrorWithNoUpdates) {
  struct Case {
    Result<std::string> output;
    std::string reply;
  };
  // From the sixth case: a non-text error such as 5 becomes null, the title is trimmed, and sizeMb
  // becomes size_mb. From the last: an entry without a text title is dropped, while a missing
  // size, or one given as text ("9"), becomes null and the entry stays.
  const Case cases[] = {
      {Fail("could not run PowerShell: no such file"),
       R"({"updates":[],"error":"could not run PowerShell: no such file"})"},
      {std::string(""), R"({"updates":[],"error":"Windows Update returned nothing"})"},
      {std::string("{oops"),
       R"({"updates":[],"error":"unexpected update data: key must be a string at line 1 column 2"})"},
      {std::string(R"({"updates":[],"error":null})"), R"({"updates":[],"error":null})"},
      {std::string(R"({"updates":[],"error":"0x8024402C"})"),
       R"({"updates":[],"error":"0x8024402C"})"},
      // A single object is one update; whole sizes read as doubles; a title must be text.
      {std::string(R"({"updates":{"title":" A ","sizeMb":12},"error":5})"),
       R"({"updates":[{"title":"A","size_mb":12.0}],"error":null})"},
      {std::string(
           R"({"updates":[{"title":"A","sizeMb":1.5},{"sizeMb":2},{"title":7},{"title":"B"},)"
           R"({"title":"C","sizeMb":"9"}],"error":null})"),
       R"({"updates":[{"title":"A","size_mb":1.5},{"title":"B","size_mb":null},)"
       R"({"title":"C","size_mb":null}],"error":null})"},
  };
  for (const Case& c : cases) {
    // The function takes the whole Result, so the start failure in the first case goes through the
    // same call as real output and still produces a search, not an error.
    const DriverUpdateSearch search = driver_update_search_from_output(c.output);
    EXPECT_EQ(write_json(serialize_driver_update_search(search), JsonLayout::compact).value(),
              c.reply);
  }
}

// Titles with quotes, a PowerShell subexpression, a line break and a non-ASCII letter are sent as
// the Base64 of their compact JSON array, which escapes the quotes, the backslash and the line
// break.
TEST(DriverUpdatePayloadTest, TitlesTravelAsBase64OfTheirJsonArray) {
  const std::vector<std::string> titles = {"It's \"new\"", "$(Remove-Item C:\\)\nnext", "é"};
  const std::string payload = driver_update_payload(titles);
  const auto bytes = base64_decode(payload);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
            R"(["It's \"new\"","$(Remove-Item C:\\)\nnext","é"])");
  // The script decodes the payload from a single-quoted literal. The Base64 alphabet has no quote
  // character, so no title can end that literal, and the absence of Remove-Item shows that no
  // title text is pasted into the script.
  const std::string script = driver_install_script(titles);
  EXPECT_NE(script.find("FromBase64String('" + payload + "')"), std::string::npos);
  EXPECT_EQ(script.find("Remove-Item"), std::string::npos);
}

// A data folder of its own and a stand-in for the elevated instance.
class DriverInstallTest : public ::testing::Test {
 protected:
  // Each test gets a data folder inside its own TempDir, so outcome files from other tests are
  // never seen.
  fs::path data_dir() const { return dir_ / "data"; }
  fs::path outcome_path() const { return data_dir() / kDriverUpdateOutcomeFileName; }
  // The instance's side: writes `text` as the outcome file.
  std::function<Status(const ElevatedAction&)> leaves(std::string text) {
    // The lambda copies text and captures this, so it can run later inside the launcher's call and
    // still write under this test's folder. It reports success the way a finished elevated
    // instance would.
    return [this, text](const ElevatedAction&) -> Status {
      testing::write_text(outcome_path(), text);
      return Ok();
    };
  }

  // Declared before app_ because members are built in declaration order, and app_'s initialiser
  // calls data_dir(), which reads dir_.
  TempDir dir_;
  FakeApp app_{data_dir()};
  // Records every launch (launches, calls()) and runs whatever work a test assigns.
  // elevation(flag) builds the access passed to install_driver_updates.
  FakeLauncher launcher_;
};

// An empty title list returns the default outcome whether or not the process is already elevated.
// No launch is recorded in either pass, so no outcome file is read.
TEST_F(DriverInstallTest, AnEmptyListAnswersAtOnceWithoutAPrompt) {
  for (const bool elevated : {false, true}) {
    const auto outcome = install_driver_updates(app_, {}, launcher_.elevation(elevated));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(*outcome, InstallOutcome{});
  }
  EXPECT_TRUE(launcher_.launches.empty());
}

// The duplicate titles are sent unchanged in the payload, which is the launch argument after
// --elevated-driverupdate. The outcome comes from the file, not from the list.
TEST_F(DriverInstallTest, TheOutcomeFileIsReadAndDeletedAfterTheLaunch) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  launcher_.work = leaves(R"({"installed":1,"failed":0,"reboot_required":true})");
  const auto outcome = install_driver_updates(app_, {"A", "A"}, launcher_.elevation(false));
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(*outcome, (InstallOutcome{1, 0, true}));
  EXPECT_EQ(launcher_.calls(),
            std::vector<std::string>{"--elevated-driverupdate " + base64_encode(R"(["A","A"])")});
  // Deleting the file after reading it keeps the next install from taking it for its own result.
  EXPECT_FALSE(fs::exists(outcome_path()));
}

// Each case starts with a stale outcome of 9 installs in place, and every case must fail. The
// second case shows the stale file is removed before the launch: the launch succeeds but writes
// nothing, and the call reports no result instead of reading 9.
TEST_F(DriverInstallTest, HandOverFailuresAreAnsweredAndAStaleOutcomeIsNeverRead) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  struct Case {
    std::function<Status(const ElevatedAction&)> work;
    std::string error_start;
  };
  const Case cases[] = {
      {[](const ElevatedAction&) { return Status(Fail("the elevated action exited with code 1")); },
       "the elevated action exited with code 1"},
      {[](const ElevatedAction&) { return Ok(); }, "the elevated install left no result: "},
      {leaves(R"({"installed":1})"),
       "unreadable install result: missing field `failed` at line 1 column 15"},
  };
  for (const Case& c : cases) {
    // Rewritten on each pass because the previous call may have deleted it.
    testing::write_text(outcome_path(), R"({"installed":9,"failed":0,"reboot_required":false})");
    launcher_.work = c.work;
    const auto outcome = install_driver_updates(app_, {"A"}, launcher_.elevation(false));
    ASSERT_FALSE(outcome.ok());
    // Only the start is compared, since the no-result message goes on with the file system's own
    // reason.
    EXPECT_TRUE(outcome.error().starts_with(c.error_start)) << outcome.error();
  }
}

// With no data folder to hold the outcome file, the call fails before any launch.
TEST_F(DriverInstallTest, WithoutADataFolderNothingIsLaunched) {
  FakeApp no_folder(std::nullopt);
  const auto outcome = install_driver_updates(no_folder, {"A"}, launcher_.elevation(false));
  EXPECT_EQ(error_or_empty(outcome), "could not resolve the app data folder: unknown path");
  EXPECT_TRUE(launcher_.launches.empty());
}

TEST_F(DriverInstallTest, ASecondInstallWaitsUntilTheFirstHasReadItsOutcome) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  // note runs on both async threads and on the test thread, so the list is guarded.
  std::mutex order_mutex;
  std::vector<std::string> order;
  std::promise<void> first_launched;
  std::promise<void> release_first;
  std::shared_future<void> released = release_first.get_future().share();
  auto note = [&](std::string step) {
    std::lock_guard lock(order_mutex);
    order.push_back(std::move(step));
  };
  const ElevationAccess elevation{
      .is_elevated = [] { return false; },
      .launch = [&](const ElevatedAction& action) -> Status {
        // The two calls are told apart by their payloads, the Base64 of each single-title list.
        const std::string title =
            action.payload == base64_encode(R"(["first"])") ? "first" : "second";
        note(title + " launched");
        // Only the first call signals that it has reached its launch, then waits for the release.
        if (title == "first") {
          first_launched.set_value();
          released.wait();
        }
        // Each call writes a different outcome, so a swapped read shows up in the results.
        testing::write_text(outcome_path(),
                            title == "first"
                                ? R"({"installed":1,"failed":0,"reboot_required":false})"
                                : R"({"installed":0,"failed":1,"reboot_required":true})");
        return Ok();
      }};
  auto first = std::async(std::launch::async,
                          [&] { return install_driver_updates(app_, {"first"}, elevation); });
  // The second call starts only once the first is inside its launch, so it really has to wait.
  first_launched.get_future().wait();
  auto second = std::async(std::launch::async,
                           [&] { return install_driver_updates(app_, {"second"}, elevation); });
  // Long enough for the second call to reach its launch, were it not held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Recorded before the release, so second launched can only come after it if the second call was
  // held back.
  note("first released");
  release_first.set_value();
  // get() waits for each call to finish and returns its outcome.
  const auto first_outcome = first.get();
  const auto second_outcome = second.get();
  ASSERT_TRUE(first_outcome.ok() && second_outcome.ok());
  EXPECT_EQ(*first_outcome, (InstallOutcome{1, 0, false}));
  EXPECT_EQ(*second_outcome, (InstallOutcome{0, 1, true}));
  EXPECT_EQ(order,
            (std::vector<std::string>{"first launched", "first released", "second launched"}));
}

// Each bad payload stops at the first stage that fails, and the error names that stage. The stages
// are Base64 decoding, then the UTF-8 check (the 0xff sits at byte 2, after the bracket and the
// quote), then JSON, which must be an array of strings.
TEST_F(DriverInstallTest, TheElevatedSideRefusesPayloadsThatAreNotATitleList) {
  const struct {
    std::string payload;
    std::string error;
  } cases[] = {
      {"not base64!", "unreadable driver update payload: invalid Base64 text"},
      {base64_encode(std::string("[\"\xff\"]")),
       "driver update payload not utf-8: invalid UTF-8 sequence at byte 2"},
      {base64_encode(std::string("{}")),
       "driver update payload not json: invalid type: a map, expected a sequence at line 1 column "
       "2"},
      {base64_encode(std::string("[\"a\",1]")),
       "driver update payload not json: invalid type: integer `1`, expected a string at line 1 "
       "column 6"},
      {base64_encode(std::string("[")),
       "driver update payload not json: EOF while parsing a value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    const Status run = install_driver_updates_elevated(data_dir(), c.payload);
    EXPECT_EQ(run.ok() ? std::string() : run.error(), c.error) << c.payload;
  }
  // The folder was never created, so every payload is rejected before any folder is made.
  EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(DriverInstallTest, TheElevatedSideWritesItsOutcomeIntoANewFolder) {
  // The target folder does not exist yet. The elevated side creates the nested path before
  // writing, and this payload gives an all-zero outcome.
  ASSERT_TRUE(install_driver_updates_elevated(data_dir() / "deeper", "W10=").ok());
  EXPECT_EQ(testing::read_text(data_dir() / "deeper" / kDriverUpdateOutcomeFileName),
            R"({"installed":0,"failed":0,"reboot_required":false})");
}

// A symbolic link at the outcome path must be replaced by a regular file, and the file it pointed
// to must stay unchanged.
TEST_F(DriverInstallTest, ALinkPlantedAtTheOutcomeFileIsNotWrittenThrough) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  const fs::path victim = dir_ / "victim.txt";
  testing::write_text(victim, "keep me");
  std::error_code ec;
  fs::create_symlink(victim, outcome_path(), ec);
  // Skipped where the account cannot create symbolic links.
  if (ec) GTEST_SKIP() << "this system cannot create symbolic links: " << ec.message();

  ASSERT_TRUE(install_driver_updates_elevated(data_dir(), "W10=").ok());
  EXPECT_EQ(testing::read_text(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(outcome_path()));
  EXPECT_EQ(testing::read_text(outcome_path()),
            R"({"installed":0,"failed":0,"reboot_required":false})");
}

}  // namespace
}  // namespace zintrel
