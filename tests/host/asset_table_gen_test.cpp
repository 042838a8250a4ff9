// The table generator: same input, same bytes, and no rewrite of an unchanged table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

// Runs the generator program found next to the test binary through the shell, with both paths in
// single quotes and its error output discarded; the result is the raw std::system status, zero
// when the run succeeded.
int generate(const fs::path& input, const fs::path& output) {
  const std::string command = testing::sibling_program("asset_table_gen").string() + " '" +
                              input.string() + "' '" + output.string() + "' 2>/dev/null";
  return std::system(command.c_str());
}

TEST(AssetTableGeneratorTest, TwoRunsGiveTheSameBytesAndLeaveAnUnchangedTableAlone) {
  testing::TempDir dir;
  const fs::path dist = dir.path() / "dist";
  fs::create_directories(dist / "assets");
  write_text(dist / "index.html", "<!doctype html><p>main</p>");
  write_text(dist / "overlay.html", "<!doctype html><p>hud</p>");
  write_text(dist / "assets" / "main-1.js", "console.log(1)");
  write_text(dist / "assets" / "window-2.js", std::string(5000, 'w'));

  // Two runs into separate files must agree byte for byte, and the table must name each asset by
  // its request path and record a script-kind digest.
  ASSERT_EQ(generate(dist, dir.path() / "a.cpp"), 0);
  ASSERT_EQ(generate(dist, dir.path() / "b.cpp"), 0);
  const std::string first = read_text(dir.path() / "a.cpp");
  EXPECT_EQ(first, read_text(dir.path() / "b.cpp"));
  EXPECT_NE(first.find("\"/assets/main-1.js\""), std::string::npos);
  EXPECT_NE(first.find("CspHashKind::script"), std::string::npos);

  // Backdating the table by an hour and regenerating from unchanged input shows whether it was
  // rewritten, since any write would move the time forward.
  const auto written = fs::last_write_time(dir.path() / "a.cpp");
  fs::last_write_time(dir.path() / "a.cpp", written - std::chrono::hours(1));
  ASSERT_EQ(generate(dist, dir.path() / "a.cpp"), 0);
  EXPECT_EQ(fs::last_write_time(dir.path() / "a.cpp"), written - std::chrono::hours(1));

  // Changing one script's bytes must change the generated table.
  write_text(dist / "assets" / "main-1.js", "console.log(2)");
  ASSERT_EQ(generate(dist, dir.path() / "a.cpp"), 0);
  EXPECT_NE(read_text(dir.path() / "a.cpp"), first);
}

TEST(AssetTableGeneratorTest, RefusesAnEmptyOutputFolder) {
  testing::TempDir dir;
  // With no files to embed, the run fails and leaves no table behind.
  EXPECT_NE(generate(dir.path(), dir.path() / "a.cpp"), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "a.cpp"));
}

}  // namespace
}  // namespace zintrel
