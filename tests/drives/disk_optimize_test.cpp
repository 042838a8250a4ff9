// Drive optimisation, in process and through the elevated instance.
#include "drives/disk_optimize.h"

#include <gtest/gtest.h>

#include "common/json.h"

#ifndef _WIN32
#include "audit/audit_log.h"
#include "drives/maintenance_fixture.h"
#include "platform/files.h"
#include "platform/process.h"
#endif

namespace zintrel {
namespace {

// Checks the JSON form of DiskOptResult, and on non-Windows builds checks optimize_disk on the
// simulated PC the MaintenanceTest fixture provides. With in-process access, optimize_disk runs
// defrag itself. Otherwise it launches the elevated instance with --elevated-diskopt and the
// drive, then reads and deletes the result file the instance leaves in the data folder. The tests
// also check the audit log, the recorded tool starts, and that the instance replaces a planted
// link instead of writing through it.
TEST(DiskOptResultTest, ReadsBackWhatItWritesAndNamesWhatIsWrong) {
  const DiskOptResult result{"C:", "SSD", "The operation completed successfully."};
  EXPECT_EQ(
      write_json(serialize_disk_opt_result(result), JsonLayout::compact).value(),
      R"({"drive":"C:","media_type":"SSD","summary":"The operation completed successfully."})");
  // Key order does not matter, and unknown keys such as extra are ignored.
  auto parsed = parse_json(R"({"summary":"s","drive":"C:","media_type":"SSD","extra":1})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(deserialize_disk_opt_result(*parsed).value(), (DiskOptResult{"C:", "SSD", "s"}));
  parsed = parse_json(R"({"drive":"C:","media_type":"SSD"})");
  // The description names the missing field with no line or column.
  EXPECT_EQ(deserialize_disk_opt_result(*parsed).error().description, "missing field `summary`");
  parsed = parse_json("[1]");
  EXPECT_EQ(deserialize_disk_opt_result(*parsed).error().description,
            "invalid type: a sequence, expected struct DiskOptResult");
}

#ifndef _WIN32  // defrag and ipconfig of the simulated PC

using testing::volume;
using DiskOptimizeTest = testing::MaintenanceTest;

// In process, the drive c is normalised to C:, the media type hdd is reported as HDD, defrag runs
// with /O /H, only the optimisation is audited, and no result file is used.
TEST_F(DiskOptimizeTest, ElevatedItOptimisesHereAndAuditsIt) {
  set_volumes(Json::array({volume("C:\\", "hdd")}));
  const auto result = optimize_disk(app(), "c", in_process());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, (DiskOptResult{"C:", "HDD", "The operation completed successfully."}));
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"defrag C: /O /H"});
  EXPECT_EQ(audit_log(), std::vector<std::string>{"disk-optimize C: ok"});
  EXPECT_FALSE(data_file_exists(kDiskOptResultFileName));
}

// A non-zero defrag exit (5) becomes an error that carries defrag's whole output, from its header
// to the failing line.
TEST_F(DiskOptimizeTest, AFailingDefragGivesItsOutput) {
  set_tools({{"defrag", {{"exit_code", 5}}}});
  const std::string error = testing::error_of(optimize_drive("C:"));
  EXPECT_TRUE(error.starts_with("defrag reported an error: Microsoft Drive Optimizer\r\n"))
      << error;
  EXPECT_TRUE(error.ends_with("\r\nThe operation failed: the volume is in use. (0x89000012)"))
      << error;
}

// The stale result names another drive and summary, so reading it would fail the equality below.
TEST_F(DiskOptimizeTest, ThroughTheElevatedInstanceTheResultIsReadAndDeleted) {
  set_volumes(Json::array({volume("C:\\", "ssd")}));
  // A result left by an earlier run must not pass for this one.
  write_data_file(kDiskOptResultFileName, R"({"drive":"Q:","media_type":"HDD","summary":"old"})");
  const auto result = optimize_disk(app(), "C", through_instance());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, (DiskOptResult{"C:", "SSD", "The operation completed successfully."}));
  EXPECT_FALSE(data_file_exists(kDiskOptResultFileName));
  // The instance makes a restore point before optimising.
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok", "disk-optimize C: ok"}));
}

TEST_F(DiskOptimizeTest, AFailedLaunchIsTheAnswerAndNoFileIsRead) {
  // The launch itself fails, so its error is returned as is.
  launcher.answer = Fail("the elevated action exited with code 1");
  EXPECT_EQ(testing::error_of(optimize_disk(app(), "C", launcher.elevation(false))),
            "the elevated action exited with code 1");
  // The argument carries the normalised designator C:, though C was passed.
  EXPECT_EQ(launcher.calls(), std::vector<std::string>{"--elevated-diskopt C:"});
  EXPECT_TRUE(tool_calls().empty());
}

TEST_F(DiskOptimizeTest, AnInvalidPayloadIsAuditedAsAFailureAndExitsWithOne) {
  // CD is not a drive designator, so the instance rejects it. It prints the reason, audits the
  // failure and exits with 1 without running defrag, and the restore point is still made first.
  auto run = platform::run_child(testing::sibling_program("zintrel"), {"--elevated-diskopt", "CD"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 1);
  EXPECT_EQ(run->standard_error, "invalid drive designator: CD\n");
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok",
                                      "disk-optimize CD failed: invalid drive designator: CD"}));
  EXPECT_TRUE(tool_calls().empty());
}

// A link planted at the result path before the instance runs must end up replaced by a regular
// file holding the result, and the file it pointed to must stay unchanged.
TEST_F(DiskOptimizeTest, TheElevatedInstanceNeverWritesThroughAPlantedLink) {
  set_volumes(Json::array({volume("C:\\", "ssd")}));
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  const auto victim = data_dir() / "victim.txt";
  testing::write_text(victim, "keep me");
  std::filesystem::create_symlink(victim, data_dir() / kDiskOptResultFileName);

  auto run = platform::run_child(testing::sibling_program("zintrel"), {"--elevated-diskopt", "C:"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 0) << run->standard_error;
  EXPECT_EQ(testing::read_text(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(data_dir() / kDiskOptResultFileName));
  EXPECT_EQ(
      testing::read_text(data_dir() / kDiskOptResultFileName),
      R"({"drive":"C:","media_type":"SSD","summary":"The operation completed successfully."})");
}

#endif

}  // namespace
}  // namespace zintrel
