// The drive list, the designator rule and the disk health query.
#include "drives/drive_list.h"

#include <gtest/gtest.h>

#include "drives/disk_health.h"
#include "drives/drive_designator.h"
#include "support/test_support.h"
#ifndef _WIN32
#include "drives/maintenance_fixture.h"
#endif

namespace zintrel {
namespace {

using platform::DiskKind;
using platform::DiskVolume;

TEST(DriveRowsTest, SystemDriveFirstThenLettersWithoutRemovableOrFolderMounts) {
  const std::vector<DiskVolume> volumes = {
      {"D:\\", 30, 10, DiskKind::hdd, false},
      {"A:\\", 10, 5, DiskKind::unknown, false},
      {"E:\\", 64, 60, DiskKind::ssd, true},               // a USB stick
      {"C:\\Mount\\Data\\", 20, 2, DiskKind::ssd, false},  // mounted in a folder only
      {"C:\\", 100, 40, DiskKind::ssd, false},
      {"F:/", 50, 1, DiskKind::hdd, false},
      {"\\", 1, 1, DiskKind::hdd, false},
  };
  // DriveInfo compares as letter, media text, total bytes, free bytes and system flag. Only C:
  // carries the flag, because it matches the second argument.
  EXPECT_EQ(drive_rows(volumes, "C:"), (std::vector<DriveInfo>{
                                           {"C:", "SSD", 100, 40, true},
                                           {"A:", "Unknown", 10, 5, false},
                                           {"D:", "HDD", 30, 10, false},
                                           {"F:", "HDD", 50, 1, false},
                                       }));
}

// The system drive is matched without regard to case, but the row keeps the letter as the volume
// reported it. So "c:\\" becomes "c:", not "C:", and it still moves ahead of b:.
TEST(DriveRowsTest, SystemDriveMatchesIgnoringCaseAndKeepsTheReportedLetter) {
  const std::vector<DiskVolume> volumes = {{"b:\\", 1, 1, DiskKind::ssd, false},
                                           {"c:\\", 1, 1, DiskKind::ssd, false}};
  const std::vector<DriveInfo> rows = drive_rows(volumes, "C:");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].letter, "c:");
  EXPECT_TRUE(rows[0].is_system);
  EXPECT_FALSE(rows[1].is_system);
}

// system_drive_text returns the SystemDrive variable unchanged, lower case included, and falls
// back to "C:" when the variable is absent. The inner scope ends the unset before the set one
// begins.
TEST(SystemDriveTest, IsTheVariableOrCWhenUnset) {
  {
    testing::ScopedEnv unset("SystemDrive", std::nullopt);
    EXPECT_EQ(system_drive_text(), "C:");
  }
  testing::ScopedEnv set("SystemDrive", "d:");
  EXPECT_EQ(system_drive_text(), "d:");
}

// Exactly one ASCII letter, optionally followed by one colon, becomes the upper-case "X:" form.
// Anything else fails with the input echoed after "invalid drive designator: ". That covers
// surrounding spaces, a backslash, a second letter or colon, a digit and non-ASCII bytes.
TEST(DriveDesignatorTest, AcceptsOneAsciiLetterWithOrWithoutAColon) {
  for (const char* good : {"c", "C", "c:", "C:"}) {
    EXPECT_EQ(parse_drive_designator(good).value_or("<error>"), "C:") << good;
  }
  EXPECT_EQ(parse_drive_designator("e").value_or("<error>"), "E:");
  for (const char* bad : {"", ":", "CD", "C::", "C:\\", " C", "C ", "1", "\xC3\xA9", "\xC3\xA9:"}) {
    const auto parsed = parse_drive_designator(bad);
    ASSERT_FALSE(parsed.ok()) << bad;
    EXPECT_EQ(parsed.error(), std::string("invalid drive designator: ") + bad);
  }
}

// The script pipes the letter's partition through Get-Disk and Get-PhysicalDisk and takes the
// first HealthStatus. The only caller-derived text inside it is the single letter character.
TEST(DiskHealthTest, TheScriptAsksForTheOneLetter) {
  EXPECT_EQ(disk_health_script('D'),
            "(Get-Partition -DriveLetter 'D' | Get-Disk | Get-PhysicalDisk | Select-Object -First "
            "1 -ExpandProperty HealthStatus)");
}

#ifdef _WIN32
// This runs on the real machine, so it checks shape only. Letters must be two characters ending in
// a colon, the media text one of three values, and free space no larger than total. A system
// drive, if one is present, must sit at index 0.
TEST(DriveListTest, ThisMachinesDrivesAreWellFormed) {
  const std::vector<DriveInfo> drives = list_drives_cmd();
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const DriveInfo& drive = drives[i];
    EXPECT_EQ(drive.letter.size(), 2u) << drive.letter;
    EXPECT_EQ(drive.letter.back(), ':');
    EXPECT_TRUE(drive.media_type == "HDD" || drive.media_type == "SSD" ||
                drive.media_type == "Unknown")
        << drive.media_type;
    EXPECT_LE(drive.free_bytes, drive.total_bytes) << drive.letter;
    if (drive.is_system) {
      EXPECT_EQ(i, 0u) << "the system drive comes first";
    }
  }
}
#endif

#ifndef _WIN32  // the drives and PowerShell of the simulated PC

using testing::volume;
using DrivesTest = testing::MaintenanceTest;

// The command ignores an unknown argument. SystemDrive "c:" still puts C: first, removable G: is
// dropped, and the keys come out in DriveInfo's field order.
TEST_F(DrivesTest, ListDrivesAnswersTheFixedSet) {
  testing::ScopedEnv system_drive("SystemDrive", "c:");
  set_volumes(Json::array({volume("D:\\", "hdd", 2000, 1500), volume("C:\\", "ssd", 1000, 400),
                           volume("A:\\", "unknown", 300, 100),
                           volume("G:\\", "ssd", 64, 32, /*removable=*/true)}));
  EXPECT_EQ(
      call("list_drives_cmd", R"({"ignored": 1})"),
      testing::success(
          R"([{"letter":"C:","media_type":"SSD","total_bytes":1000,"free_bytes":400,"is_system":true},)"
          R"({"letter":"A:","media_type":"Unknown","total_bytes":300,"free_bytes":100,"is_system":false},)"
          R"({"letter":"D:","media_type":"HDD","total_bytes":2000,"free_bytes":1500,"is_system":false}])"));
  // drive_media_type accepts a lower-case letter. It answers "Unknown" both for a removable drive
  // left out of the list and for a letter with no volume at all.
  EXPECT_EQ(drive_media_type("d:"), "HDD");
  EXPECT_EQ(drive_media_type("G:"), "Unknown") << "removable drives are not listed";
  EXPECT_EQ(drive_media_type("Z:"), "Unknown");

  // With only a removable volume, the command returns an empty array, not an error.
  set_volumes(Json::array({volume("G:\\", "ssd", 64, 32, true)}));
  EXPECT_EQ(call("list_drives_cmd"), testing::success("[]"));
}

// Each query normalises the designator, so "c" becomes "C:" and "d:" becomes "D:". It pairs the
// media type from the drive list with the status PowerShell returns. The last recorded tool call
// shows the exact powershell command line wrapped around disk_health_script.
TEST_F(DrivesTest, DiskHealthOfAHealthyAndAFailingDisk) {
  Json failing = volume("D:\\", "hdd", 2000, 1500, false, "Unhealthy");
  set_volumes(Json::array({volume("C:\\", "ssd"), failing}));
  EXPECT_EQ(call("disk_health", R"({"drive": "c"})"),
            testing::success(R"({"drive":"C:","media_type":"SSD","status":"Healthy"})"));
  EXPECT_EQ(call("disk_health", R"({"drive": "d:"})"),
            testing::success(R"({"drive":"D:","media_type":"HDD","status":"Unhealthy"})"));
  EXPECT_EQ(tool_calls().back(),
            "powershell -NoProfile -NonInteractive -Command " + disk_health_script('D'));
}

// Blank PowerShell output becomes the status "Unknown" rather than an error. An error text is
// passed on with its surrounding spaces trimmed. A letter with no volume gets the simulated
// Get-Partition error.
TEST_F(DrivesTest, DiskHealthPassesPowerShellsErrorAndReadsSilenceAsUnknown) {
  Json blank = volume("C:\\", "ssd", 1, 1, false, "");
  Json broken = volume("E:\\", "ssd");
  broken["health_error"] = "  Get-Disk : Access denied  ";
  set_volumes(Json::array({blank, broken}));
  EXPECT_EQ(disk_health("C").value_or(DiskHealth{}).status, "Unknown");
  EXPECT_EQ(testing::error_of(disk_health("E")), "Get-Disk : Access denied");
  EXPECT_EQ(testing::error_of(disk_health("X")),
            "Get-Partition : No MSFT_Partition objects found with property 'DriveLetter' equal to "
            "'X'.  Verify the value of the property and retry.");
}

// Each malformed drive argument fails with its own text, and the empty tool_calls and launches
// show that nothing ran. A drive given as a number also fails.
TEST_F(DrivesTest, ABadDesignatorIsRefusedWithItsTextBeforeAnythingRuns) {
  EXPECT_EQ(call("disk_health", R"({"drive": "C:\\"})"),
            testing::failure("invalid drive designator: C:\\"));
  EXPECT_EQ(call("optimize_disk", R"({"drive": ""})"),
            testing::failure("invalid drive designator: "));
  EXPECT_EQ(call("secure_defrag", R"({"drive": "CD"})"),
            testing::failure("invalid drive designator: CD"));
  EXPECT_EQ(call("disk_health", R"({"drive": 3})").success, false);
  EXPECT_TRUE(tool_calls().empty());
  EXPECT_TRUE(launcher.launches.empty());
}

#endif

}  // namespace
}  // namespace zintrel
