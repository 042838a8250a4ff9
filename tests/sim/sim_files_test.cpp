// Windows path texts on the simulated PC: the drive letters as folders of its root, names
// matched ignoring case, links followed, and nothing outside the root.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/utf.h"
#include "platform/files.h"
#include "platform/sim/state/sim_pc.h"
#include "support/test_support.h"

namespace zintrel::platform {
namespace {

// SetUp seeds two files under the root, one file outside it, a directory link inside the root and
// a file link that points outside.
class SimFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto seeded = sim::sim_root();
    ASSERT_TRUE(seeded.ok());
    root_ = *seeded;
    put(root_ / "Games" / "Foo.EXE");
    put(root_ / "drives" / "D" / "Steam" / "Bar.exe");
    put(dir_.path() / "outside" / "Out.exe");
    std::filesystem::create_directory_symlink(root_ / "Games", root_ / "Linked");
    std::filesystem::create_symlink(dir_.path() / "outside" / "Out.exe", root_ / "Escape.exe");
  }
  static void put(const std::filesystem::path& file) {
    ASSERT_TRUE(platform::create_directories(file.parent_path()).ok());
    testing::write_text(file, "MZ");
  }

  testing::TempDir dir_;
  // Declared after dir_, so the temporary folder exists before the simulated root is pointed into
  // it; SetUp then reads that root.
  testing::ScopedEnv root_env_{"ZINTREL_SIM_ROOT", path_to_utf8(dir_.path() / "pc")};
  std::filesystem::path root_;
};

TEST_F(SimFilesTest, AWindowsPathResolvesToItsStoredCaseUnderTheRoot) {
  const struct {
    const char* path;
    const char* final_path;  // nullptr: nothing there
    bool is_directory;
  } cases[] = {
      {R"(c:\games\foo.exe)", R"(\\?\C:\Games\Foo.EXE)", false},
      {"C:/GAMES/./x/../Foo.exe", R"(\\?\C:\Games\Foo.EXE)", false},
      {R"(\\?\C:\Games)", R"(\\?\C:\Games)", true},
      {R"(d:\steam\BAR.exe)", R"(\\?\D:\Steam\Bar.exe)", false},
      {R"(C:\Linked\foo.exe)", R"(\\?\C:\Games\Foo.EXE)", false},
      {R"(C:\Windows)", R"(\\?\C:\Windows)", true},
      {R"(C:\Escape.exe)", nullptr, false},
      {R"(C:\Games\Missing.exe)", nullptr, false},
      {R"(E:\Foo.exe)", nullptr, false},
      {R"(\\server\share\Foo.exe)", nullptr, false},
      {R"(Games\Foo.exe)", nullptr, false},
  };
  for (const auto& c : cases) {
    auto target = resolve_windows_path(c.path);
    if (c.final_path == nullptr) {
      EXPECT_FALSE(target.ok()) << c.path;
      continue;
    }
    ASSERT_TRUE(target.ok()) << c.path << ": " << target.error().text();
    EXPECT_EQ(target->final_path, c.final_path) << c.path;
    EXPECT_EQ(target->is_directory, c.is_directory) << c.path;
  }
}

TEST_F(SimFilesTest, AResolvedPathIsOpenedThroughTheRealFileItNames) {
  auto target = resolve_windows_path(R"(c:\linked\FOO.exe)");
  ASSERT_TRUE(target.ok());
  // The local path is the file that the directory link leads to, not a path through the link.
  EXPECT_EQ(target->local_path, *final_path(root_ / "Games" / "Foo.EXE"));
}

TEST_F(SimFilesTest, AFileUnderTheRootHasTheWindowsPathThatLeadsBackToIt) {
  EXPECT_EQ(windows_path_of(root_ / "Games" / "Foo.EXE"), R"(C:\Games\Foo.EXE)");
  EXPECT_EQ(windows_path_of(root_ / "drives" / "D" / "Steam" / "Bar.exe"), R"(D:\Steam\Bar.exe)");
  // The root itself maps to drive C's top folder.
  EXPECT_EQ(windows_path_of(root_), R"(C:\)");
  EXPECT_EQ(windows_path_of(dir_.path() / "outside" / "Out.exe"), std::nullopt);
  // A file that does not exist gets no Windows path, even under the root.
  EXPECT_EQ(windows_path_of(root_ / "Games" / "Missing.exe"), std::nullopt);
}

}  // namespace
}  // namespace zintrel::platform
