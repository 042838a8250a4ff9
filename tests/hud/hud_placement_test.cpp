// The overlay's remembered placement: what each stored text reads as, and the exact text each
// placement is stored as.
#include "hud/hud_placement.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/files.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

using testing::TempDir;

TEST(HudPlacementTest, ReadsOnlyACompleteRecordAndKeepsCompactOfAFarPosition) {
  const HudPlacement fallback;
  struct Case {
    const char* text;
    HudPlacement expected;
  } cases[] = {
      {R"({"x":100.5,"y":-20,"compact":true})", {100.5, -20, true}},
      {R"({"compact":false,"extra":[1],"y":7,"x":-32000})", {-32000, 7, false}},
      {R"({"x":1e9,"y":10.0,"compact":true})", {24, 24, true}},
      {R"({"x":5,"y":32000.5,"compact":false})", {24, 24, false}},
      {R"({"x":5,"y":6})", fallback},
      {R"({"x":"5","y":6,"compact":true})", fallback},
      {R"({"x":5,"y":6,"compact":"true"})", fallback},
      {"[5, 6, true]", fallback},
      {"not json", fallback},
      {"", fallback},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::write_text(dir / std::string(kHudPlacementFileName), c.text);
    EXPECT_EQ(load_hud_placement(dir.path()), c.expected) << c.text;
    EXPECT_EQ(testing::read_text(dir / std::string(kHudPlacementFileName)), c.text)
        << "reading never changes the file";
  }
  TempDir empty;
  EXPECT_EQ(load_hud_placement(empty.path()), fallback);
}

TEST(HudPlacementTest, WritesOneCompactObjectWithoutALineFeed) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    HudPlacement placement;
    const char* text;
  } cases[] = {
      {{}, R"({"x":24.0,"y":24.0,"compact":false})"},
      {{200, 100.25, true}, R"({"x":200.0,"y":100.25,"compact":true})"},
      {{0.1, -32000, false}, R"({"x":0.1,"y":-32000.0,"compact":false})"},
      {{kInfinity, 3, true}, R"({"x":24.0,"y":24.0,"compact":true})"},
      {{5, -32001, false}, R"({"x":24.0,"y":24.0,"compact":false})"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto folder = dir.path() / "Roaming" / "app";
    ASSERT_TRUE(save_hud_placement(folder, c.placement).ok()) << c.text;
    EXPECT_EQ(testing::read_text(folder / std::string(kHudPlacementFileName)), c.text);
    EXPECT_EQ(load_hud_placement(folder), acceptable_placement(c.placement)) << c.text;
  }
}

TEST(HudPlacementTest, AFolderInThePlaceOfTheFileGivesTheFileSystemsText) {
  TempDir dir;
  const auto file = dir / std::string(kHudPlacementFileName);
  std::filesystem::create_directories(file);
  const Status saved = save_hud_placement(dir.path(), {});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), platform::replace_file_contents(file, "{}").error().text());
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

}  // namespace
}  // namespace zintrel
