// Which drives count as solid-state for the shredder's caveat. Only a Windows path carries a
// drive designator, so the HDD and SSD cases run in the Windows build.
#include <gtest/gtest.h>

#include "common/utf.h"
#include "files/file_removal.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

TEST(ShredMediaTest, OnlyADriveKnownAsHddLeavesTheSsdFlagClear) {
  testing::TempDir dir;
  const testing::ScopedEnv appdata("APPDATA", path_to_utf8(dir / "Roaming"));
  for (const std::string media : {"HDD", "Unknown", "SSD"}) {
    SCOPED_TRACE(media);
    const std::filesystem::path file = dir / "secret.txt";
    testing::write_text(file, "secret");
    std::string text = path_to_utf8(file);
    if (text.size() > 1 && text[1] == ':') text[0] = static_cast<char>(std::tolower(text[0]));
    std::vector<std::string> asked;
    files::ShredDisk disk;
    disk.media_type = [&](std::string_view designator) {
      asked.emplace_back(designator);
      return media;
    };
    auto result = files::shred_paths({text}, disk);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->shredded_count, 1u);
    EXPECT_FALSE(std::filesystem::exists(file));
#ifdef _WIN32
    EXPECT_EQ(asked, std::vector<std::string>{std::string(1, std::toupper(text[0])) + ":"});
    EXPECT_EQ(result->touched_ssd, media != "HDD");
#else
    // A plain POSIX path names no drive: always the caveat, nothing asked.
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(result->touched_ssd);
#endif
  }
}

}  // namespace
}  // namespace zintrel
