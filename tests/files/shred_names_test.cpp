// Which paths the shredder refuses for what they name, on each build's own file system: a text
// holding a NUL names nothing, and a file with other names is never overwritten through one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/utf.h"
#include "files/file_removal.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;

class ShredNamesTest : public ::testing::Test {
 protected:
  ShredNamesTest() : appdata_("APPDATA", path_to_utf8(dir_ / "Roaming")) {
    disk_.media_type = [](std::string_view) { return std::string("HDD"); };
  }

  // Shreds the one path: skipped, nothing written, `kept` still holding `content`.
  void expect_skipped(const std::string& path, const fs::path& kept, const std::string& content) {
    auto result = files::shred_paths({path}, disk_);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->shredded_count, 0u);
    EXPECT_EQ(result->skipped_count, 1u);
    EXPECT_EQ(result->bytes_overwritten, 0u);
    EXPECT_EQ(testing::read_text(kept), content);
  }

  testing::TempDir dir_;
  testing::ScopedEnv appdata_;
  files::ShredDisk disk_;
};

TEST_F(ShredNamesTest, ATextHoldingANulIsSkipped) {
  const fs::path keep = dir_ / "keep.txt";
  testing::write_text(keep, "keep me");
  expect_skipped(path_to_utf8(keep) + std::string("\0.bak", 5), keep, "keep me");
}

TEST_F(ShredNamesTest, AFileWithAnotherNameIsSkippedBeforeAnyWrite) {
  const fs::path original = dir_ / "original.ini";
  const fs::path other = dir_ / "other.ini";
  testing::write_text(original, "keep me");
  std::error_code ec;
  fs::create_hard_link(original, other, ec);
  if (ec) GTEST_SKIP() << "hard links cannot be made here: " << ec.message();
  disk_.flush = [](platform::File&, const fs::path&) -> SysStatus {
    ADD_FAILURE() << "a pass was written";
    return {};
  };
  expect_skipped(path_to_utf8(other), original, "keep me");
  EXPECT_TRUE(fs::exists(other));

  // Once it has one name left, it is shredded as any other file.
  ASSERT_TRUE(platform::remove_file(original).ok());
  disk_.flush = [](platform::File& file, const fs::path&) { return file.flush(); };
  auto result = files::shred_paths({path_to_utf8(other)}, disk_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->shredded_count, 1u);
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
}  // namespace zintrel
