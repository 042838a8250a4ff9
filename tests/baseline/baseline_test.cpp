// The baseline runs: the history file and its reader, the disk test's fixed reads and scratch
// file, and `run_baseline` / `list_baselines` through the dispatcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "baseline/baseline_measurement.h"
#include "baseline/baseline_run.h"
#include "baseline/baseline_run_slot.h"
#include "commands/command_harness.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace zintrel::testing {
namespace {

namespace fs = std::filesystem;

// One history line with fixed figures, in the key order that runs are written; only ts varies.
std::string run_line(std::uint64_t ts) {
  return R"({"ts":)" + std::to_string(ts) +
         R"(,"cpuScore":900,"memoryTouchMs":40,"diskWriteMs":30,"diskRandomReadMs":5})";
}

class BaselineTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Each test registers a fresh run slot in the app's state before calling run_baseline.
    app().states().manage(std::make_shared<BaselineRunSlot>());
  }
  fs::path history_file() const { return data_dir() / kBaselineHistoryFileName; }
  void write_history(const std::string& text) {
    ASSERT_TRUE(platform::create_directories(data_dir()).ok());
    write_text(history_file(), text);
  }
  // Collects the ts of each listed run, in the order of the reply.
  std::vector<std::uint64_t> listed_stamps() {
    const host::Reply reply = call("list_baselines");
    EXPECT_TRUE(reply.success) << reply.json;
    std::vector<std::uint64_t> stamps;
    for (const Json& run : Json::parse(reply.json)) stamps.push_back(run["ts"]);
    return stamps;
  }
};

// Both ends are included, so range(11, 60) holds 50 stamps.
std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t ts = first; ts <= last; ++ts) out.push_back(ts);
  return out;
}

TEST_F(BaselineTest, ListsTheNewestFiftyRunsThatParseOldestFirst) {
  EXPECT_EQ(call("list_baselines"), success("[]"));

  std::string text;
  for (std::uint64_t ts = 1; ts <= 60; ++ts) text += run_line(ts) + "\n";
  write_history(text);
  // Of the 60 runs, only the newest 50, ts 11 to 60, are listed, oldest first.
  EXPECT_EQ(listed_stamps(), range(11, 60));

  // A malformed line among the newest fifty lets one older run move in.
  text.clear();
  for (std::uint64_t ts = 1; ts <= 60; ++ts) {
    if (ts == 30) {
      text += R"({"cpuScore":900,"memoryTouchMs":40,"diskWriteMs":30,"diskRandomReadMs":5})";
    } else if (ts == 40) {
      text += R"({"ts":40,"ts":40,"cpuScore":9,"memoryTouchMs":4,"diskWriteMs":3,)"
              R"("diskRandomReadMs":5})";
    } else if (ts == 45) {
      text += R"({"ts":45,"cpuScore":-9,"memoryTouchMs":4,"diskWriteMs":3,)"
              R"("diskRandomReadMs":5})";
    } else if (ts == 50) {
      text += run_line(ts) + "\r";
    } else if (ts == 55) {
      text += R"({"ts":55,"extra":true,"cpuScore":9,"memoryTouchMs":4,"diskWriteMs":3,)"
              R"("diskRandomReadMs":5.5})";
    } else {
      text += run_line(ts);
    }
    text += "\n";
  }
  write_history(text);
  // The lines for 30 (no ts), 40 (a repeated key), 45 (a negative figure) and 55 are rejected,
  // while the line ending in CR still parses. Dropping these four lets ts 7 to 10 in, so 54 - 4 =
  // 50 runs remain.
  std::vector<std::uint64_t> expected = range(7, 60);
  std::erase_if(expected,
                [](std::uint64_t ts) { return ts == 30 || ts == 40 || ts == 45 || ts == 55; });
  EXPECT_EQ(listed_stamps(), expected);

  // A byte that is not valid UTF-8 makes the whole history list as empty, the valid first line
  // included.
  write_history(run_line(1) + "\n\x80\n");
  EXPECT_EQ(call("list_baselines"), success("[]"));
}

TEST(BaselineHistory, ListingFailsOnlyWhenTheDataFolderCannotBeResolved) {
  FakeApp unresolved(std::nullopt);
  const Result<std::vector<BaselineRun>> runs = list_baselines(unresolved);
  ASSERT_FALSE(runs.ok());
  // Only an unresolvable data folder makes listing fail, and recording a run then fails too.
  EXPECT_EQ(runs.error(), "unknown path");
  EXPECT_FALSE(record_baseline_run(unresolved, BaselineRun{}).ok());
}

TEST(BaselineDiskTest, ReadsTheSame200PagesEveryRunNeverTheLastPage) {
  const auto offsets = scratch_read_offsets();
  // The offsets are fixed, so two calls give the same 200.
  EXPECT_EQ(offsets, scratch_read_offsets());
  EXPECT_EQ(offsets[0], 19251200u);
  EXPECT_EQ(offsets[1], 24686592u);
  EXPECT_EQ(offsets[2], 18710528u);
  EXPECT_EQ(offsets[199], 17096704u);
  for (const std::uint64_t offset : offsets) {
    EXPECT_EQ(offset % 4096, 0u);
    // The file is 32 MiB, 8192 pages of 4096 bytes. The highest start allowed, 8190 × 4096, reads
    // page 8190, so the last page, 8191, is never read.
    EXPECT_LE(offset, 8190u * 4096u);
  }
}

TEST(BaselineDiskTest, WritesReadsAndRemovesTheScratchFileOrLeavesItOnAFailure) {
  TempDir dir;
  const fs::path scratch = dir / kBaselineScratchFileName;
  // A file left by an earlier run is replaced, and after a successful run the scratch file is
  // gone.
  write_text(scratch, "an old run's file");
  const Result<DiskFigures> figures = disk_test(scratch);
  ASSERT_TRUE(figures.ok()) << figures.error();
  EXPECT_GE(figures->write_ms, 1u);
  EXPECT_GE(figures->random_read_ms, 1u);
  EXPECT_FALSE(fs::exists(scratch));

  // A folder standing at the path cannot be replaced: the system's text, and it stays.
  fs::create_directory(scratch);
  // Opening the folder path for a fresh write fails, and its error text is what disk_test must
  // report.
  auto refused = platform::File::open(
      scratch, {platform::Access::write, platform::Disposition::create_fresh, false});
  ASSERT_FALSE(refused.ok());
  const Result<DiskFigures> failed = disk_test(scratch);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), refused.error().text());
  EXPECT_TRUE(fs::is_directory(scratch));
}

TEST(BaselineDiskTest, TheScratchFileHolds32MiBOfA5AndAShortFileFailsTheReads) {
  TempDir dir;
  const fs::path scratch = dir / kBaselineScratchFileName;
  ASSERT_TRUE(write_scratch_file(scratch).ok());
  const std::string bytes = read_text(scratch);
  // 32u << 20 is 33554432 bytes, every one of them 0xA5.
  EXPECT_EQ(bytes.size(), 32u << 20);
  EXPECT_EQ(bytes.find_first_not_of('\xA5'), std::string::npos);

  // Cut short below the highest page read: the reads stop with our text and the file stays.
  write_text(scratch, std::string(24686592, 'x'));
  const Result<std::uint64_t> short_read = read_scratch_pages(scratch);
  ASSERT_FALSE(short_read.ok());
  EXPECT_EQ(short_read.error(), "failed to fill whole buffer");
  EXPECT_TRUE(fs::exists(scratch));

  const fs::path missing = dir / "missing.bin";
  auto refused = platform::File::open(missing, {});
  ASSERT_FALSE(refused.ok());
  // A missing file fails the reads with the same text its open gives.
  EXPECT_EQ(read_scratch_pages(missing).error(), refused.error().text());
}

TEST(BaselineMemoryTest, TouchesFreshMemoryOrSaysItCouldNotHaveIt) {
  const Result<std::uint64_t> figure = memory_touch_test();
  ASSERT_TRUE(figure.ok()) << figure.error();
  EXPECT_GE(*figure, 1u);
  const Result<std::uint64_t> refused = touch_fresh_memory(1ull << 62);
  ASSERT_FALSE(refused.ok());
  // The message names 256 MiB even though far more was asked for.
  EXPECT_EQ(refused.error(), "could not allocate 256 MiB for the memory test");
}

TEST_F(BaselineTest, ARunIsAnsweredAsTheLineItAppendedAndLeavesNoScratchFile) {
  write_history(run_line(1) + "\n");
  const host::Reply reply = call("run_baseline");
  ASSERT_TRUE(reply.success) << reply.json;
  // The reply's JSON is the very line appended after the existing one.
  EXPECT_EQ(read_text(history_file()), run_line(1) + "\n" + reply.json + "\n");
  const Json run = Json::parse(reply.json);
  const std::vector<std::string> keys = {"ts", "cpuScore", "memoryTouchMs", "diskWriteMs",
                                         "diskRandomReadMs"};
  std::vector<std::string> found;
  for (const auto& [key, value] : run.items()) {
    found.push_back(key);
    EXPECT_TRUE(value.is_number_unsigned()) << key;
  }
  // The keys come in this order and every value is an unsigned number.
  EXPECT_EQ(found, keys);
  EXPECT_GE(run["memoryTouchMs"].get<std::uint64_t>(), 1u);
  EXPECT_GE(run["diskRandomReadMs"].get<std::uint64_t>(), 1u);
  auto temp = platform::temp_folder();
  ASSERT_TRUE(temp.ok());
  EXPECT_FALSE(fs::exists(*temp / kBaselineScratchFileName));
  EXPECT_EQ(listed_stamps(), (std::vector<std::uint64_t>{1, run["ts"].get<std::uint64_t>()}));
}

TEST_F(BaselineTest, ASecondRunWhileOneRunsIsRefused) {
  // A runtime is registered so that the two calls below can overlap; exactly one of them must
  // succeed.
  app().states().manage(std::make_shared<AsyncRuntime>(2, 2));
  const auto run = [this] { return call_command(app(), "run_baseline", "{}"); };
  auto first = std::async(std::launch::async, run);
  auto second = std::async(std::launch::async, run);
  const host::Reply a = first.get();
  const host::Reply b = second.get();
  EXPECT_NE(a.success, b.success) << a.json << " / " << b.json;
  EXPECT_EQ(a.success ? b : a, failure("a baseline run is already in progress"));
  const std::string text = read_text(history_file());
  // The history starts empty in this test, so one line means only the winner appended.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  // Once the run has answered, the next one goes ahead.
  EXPECT_TRUE(call("run_baseline").success);
}

#ifndef _WIN32
TEST_F(BaselineTest, ALinkPlantedAtTheScratchPathIsRemovedNotWrittenThrough) {
  auto temp = platform::temp_folder();
  ASSERT_TRUE(temp.ok());
  fs::create_directories(*temp);
  fs::create_directories(data_dir());
  const fs::path target = data_dir() / "precious.txt";
  write_text(target, "keep me");
  // A link at the scratch path points at a file in the data folder.
  fs::create_symlink(target, *temp / kBaselineScratchFileName);
  ASSERT_TRUE(call("run_baseline").success);
  EXPECT_EQ(read_text(target), "keep me");
  // The run succeeds, the linked file keeps its text and the link itself is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(*temp / kBaselineScratchFileName)));
}
#endif

TEST_F(BaselineTest, AnUnwritableTemporaryFolderAnswersTheSystemsTextAndAppendsNothing) {
#ifdef _WIN32
  // Windows names the temporary folder after TMP; let it name a file.
  fs::create_directories(data_dir());
  const fs::path file = data_dir() / "not-a-folder";
  write_text(file, "x");
  ScopedEnv tmp("TMP", path_to_utf8(file));
  ScopedEnv temp_env("TEMP", path_to_utf8(file));
#endif
  auto temp = platform::temp_folder();
  ASSERT_TRUE(temp.ok());
#ifndef _WIN32
  // Off Windows, the temporary folder is removed and a file is written in its place, so the
  // scratch file cannot be created inside it.
  fs::remove_all(*temp);
  fs::create_directories(temp->parent_path());
  write_text(*temp, "a file where the folder should be");
#endif
  auto refused =
      platform::File::open(*temp / kBaselineScratchFileName,
                           {platform::Access::write, platform::Disposition::create_fresh, false});
  ASSERT_FALSE(refused.ok());
  // The reply carries the same system text as the direct open, and no history file is created.
  EXPECT_EQ(call("run_baseline"), failure(refused.error().text()));
  EXPECT_FALSE(fs::exists(history_file()));
}

}  // namespace
}  // namespace zintrel::testing
