// Hand-over files between the window application and the elevated instance: the poller that
// turns a progress file into events, the claim on a file, and writes that refuse planted links.
#include <gtest/gtest.h>

#include <thread>

#include "common/utf.h"
#include "handover/elevated_handover.h"
#include "handover/handover_file.h"
#include "handover/progress_poller.h"
#include "platform/files.h"
#include "support/fake_app.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
using namespace std::chrono_literals;
using testing::TempDir;

// A record here is any text that starts with "ok"; the payload is the text itself.
ProgressFeed feed_of(const std::filesystem::path& path) {
  return {path, "test-progress", [](std::string_view text) -> std::optional<std::string> {
            if (!text.starts_with("ok")) return std::nullopt;
            return std::string(text);
          }};
}

TEST(ProgressPollerTest, EmitsEachNewRecordAndSkipsMissingBlankUnchangedAndUnparsable) {
  TempDir dir;
  testing::FakeApp app(dir.path());
  const auto path = dir / "progress.json";
  std::atomic<bool> stop{false};
  std::thread poller([&] { poll_progress_file(app, feed_of(path), stop, 10ms); });
  const auto names = [&] {
    std::vector<std::string> payloads;
    for (const auto& event : app.events())
      payloads.push_back(event.name + " " + event.payload_json);
    return payloads;
  };
  const auto settle = [] { std::this_thread::sleep_for(80ms); };

  settle();  // no file yet
  for (const char* content : {"", " \n\t", "not a record"}) {
    testing::write_text(path, content);
    settle();
  }
  EXPECT_TRUE(names().empty());
  testing::write_text(path, "ok 1");
  settle();
  settle();  // unchanged
  testing::write_text(path, "half writ");
  settle();
  testing::write_text(path, "ok 1");  // the same record again, after one that did not parse
  settle();
  testing::write_text(path, "ok 2");
  settle();
  stop = true;
  poller.join();
  EXPECT_EQ(names(), (std::vector<std::string>{"test-progress ok 1", "test-progress ok 1",
                                               "test-progress ok 2"}));
}

TEST(HandoverRunTest, StaleFilesGoFirstAndTheResultIsReadThenDeleted) {
  TempDir dir;
  testing::FakeApp app(dir.path());
  const auto result = dir / "data" / "result.json";
  const auto progress = dir / "data" / "progress.json";
  ASSERT_TRUE(platform::create_directories(dir / "data").ok());
  testing::write_text(result, "stale");
  testing::write_text(progress, "ok stale");

  const HandoverRun run{{"--elevated-x", "payload"}, result, feed_of(progress)};
  std::vector<std::string> seen_at_launch;
  auto text = run_with_handover(
      app,
      [&](const ElevatedAction& action) -> Status {
        seen_at_launch.push_back(action.flag + " " + action.payload);
        seen_at_launch.push_back(std::filesystem::exists(result) ? "result there" : "no result");
        testing::write_text(progress, "ok fresh");
        std::this_thread::sleep_for(400ms);  // long enough for the poller to see it
        testing::write_text(result, "fresh");
        return Ok();
      },
      run);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text, "fresh");
  EXPECT_EQ(seen_at_launch, (std::vector<std::string>{"--elevated-x payload", "no result"}));
  EXPECT_FALSE(std::filesystem::exists(result));
  EXPECT_FALSE(std::filesystem::exists(progress));
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_EQ(app.events()[0].payload_json, "ok fresh");

  // A failed launch leaves what the instance wrote.
  text = run_with_handover(
      app,
      [&](const ElevatedAction&) -> Status {
        testing::write_text(result, "partial");
        return Fail("the elevated action exited with code 1");
      },
      run);
  EXPECT_EQ(text.error(), "the elevated action exited with code 1");
  EXPECT_TRUE(std::filesystem::exists(result));
}

TEST(HandoverLockTest, CommandsOfOneFileTakeTurnsAndOtherFilesDoNot) {
  std::atomic<bool> second_in{false};
  std::optional<HandoverLock> first(lock_handover_file("shared.json"));
  std::thread second([&] {
    const HandoverLock claim = lock_handover_file("shared.json");
    second_in = true;
  });
  { const HandoverLock other = lock_handover_file("other.json"); }  // not held up
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(second_in);
  first.reset();
  second.join();
  EXPECT_TRUE(second_in);
}

#ifndef _WIN32  // links are made the POSIX way here
TEST(HandoverFileTest, AWriteReplacesAPlantedLinkAndLeavesItsTargetAlone) {
  TempDir dir;
  const auto victim = dir / "victim.txt";
  testing::write_text(victim, "keep me");
  std::filesystem::create_symlink(victim, dir / "result.json");
  ASSERT_TRUE(write_handover_file(dir / "result.json", "{}").ok());
  EXPECT_EQ(testing::read_text(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "result.json"));
  EXPECT_EQ(testing::read_text(dir / "result.json"), "{}");
}
#endif

}  // namespace
}  // namespace zintrel
