// The account pictures: one file per normalised address, the data URL in and out, and the
// hand-over of the legacy picture, through the commands as the page calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "avatar/account_picture.h"
#include "commands/command_harness.h"
#include "common/base64.h"
#include "platform/files.h"
#include "support/interrupted_write.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::failure;
using testing::read_text;
using testing::success;
using testing::write_text;

// The refusal text for an address that is empty or only blanks.
constexpr char kNoAccount[] = "a profile photo needs an account to belong to";

class AccountPictureTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  }
  host::Reply save(const std::string& email, const std::string& data_url) {
    // The argument keys are email and dataUrl, as the page sends them.
    return call("save_avatar", nlohmann::json{{"email", email}, {"dataUrl", data_url}}.dump());
  }
  host::Reply read(const std::string& email) {
    return call("read_avatar", nlohmann::json{{"email", email}}.dump());
  }
  // Replies give a stored picture back as a JPEG data URL, so expected replies are built the same
  // way.
  static std::string data_url_of(std::string_view bytes) {
    return "data:image/jpeg;base64," + base64_encode(bytes);
  }
  // The reply to read is the data URL as a JSON string, with its quotes and escapes.
  static std::string json_string(const std::string& text) { return nlohmann::json(text).dump(); }
  fs::path legacy() const { return data_dir() / "avatar.jpg"; }
};

TEST(AccountKey, NamesOneFilePerNormalisedAddress) {
  const fs::path dir = "data";
  for (const char* email : {"abc", "ABC", " abc ", "\t\u00A0abc\u2003"}) {
    // Letter case and surrounding blanks, no-break and em spaces among them, do not change the
    // file name.
    EXPECT_EQ(avatar_path(dir, email), dir / "avatar-1922bb190541574b.jpg") << email;
  }
  // Only A–Z are lowered: a non-ASCII capital names another file than its small letter.
  EXPECT_NE(avatar_path(dir, "\xC3\x89mile@x"), avatar_path(dir, "\xC3\xA9mile@x"));
  // Only the ASCII letters are lowered, which makes these two addresses the same.
  EXPECT_EQ(avatar_path(dir, "\xC3\x89MILE@X"), avatar_path(dir, "\xC3\x89mile@x"));
}

TEST(AvatarDataUrl, DecodesByItsOwnRules) {
  struct Case {
    const char* data_url;
    Result<std::string> bytes;
  };
  // Anything before ;base64, is ignored, blanks inside the data are skipped and missing padding is
  // accepted. A URL without ;base64, is refused, and so is data with the URL-safe letters - and _.
  const Case cases[] = {
      {"data:image/png;base64,aGVsbG8=", std::string("hello")},
      {"x;base64,aGVs\r\nbG8 =\t", std::string("hello")},
      {";base64,aGVsbA", std::string("hell")},
      {";base64,aGVsb", std::string("hel"
                                    "\x6C")},  // a last group of two gives one byte
      {";base64,", std::string()},
      {"data:image/jpeg,aGVsbG8=", Fail("not a base64 data URL")},
      {";base64,aGV-bG8_", Fail("photo data is not valid base64")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_url);
    const Result<std::string> decoded = decode_avatar_data_url(c.data_url);
    ASSERT_EQ(decoded.ok(), c.bytes.ok());
    if (decoded.ok()) {
      EXPECT_EQ(*decoded, *c.bytes);
    } else {
      EXPECT_EQ(decoded.error(), c.bytes.error());
    }
  }
}

TEST_F(AccountPictureTest, SavedPictureIsReadBackForTheSameAccountOnly) {
  // Saved with a PNG type, the picture still reads back as a JPEG data URL.
  ASSERT_EQ(save("abc", "data:image/png;base64," + base64_encode("\xFF\xD8picture")),
            success("null"));
  const std::string expected = json_string(data_url_of("\xFF\xD8picture"));
  for (const char* email : {"abc", "ABC", " abc "}) EXPECT_EQ(read(email), success(expected));
  // À keeps its capital because only A to Z are lowered, so this is another account.
  EXPECT_EQ(read("\xC3\x80"
                 "bc"),
            success("null"));
  EXPECT_EQ(read("   "), success("null"));
  EXPECT_EQ(read("someone@else"), success("null"));

  // Clearing by ABC removes the picture saved as abc, and clearing an account with no picture also
  // succeeds.
  EXPECT_EQ(call("clear_avatar", R"({"email":"ABC"})"), success("null"));
  EXPECT_EQ(read("abc"), success("null"));
  EXPECT_EQ(call("clear_avatar", R"({"email":"abc"})"), success("null"));
}

TEST_F(AccountPictureTest, RefusesWhatItCannotStore) {
  EXPECT_EQ(save(" ", data_url_of("x")), failure(kNoAccount));
  EXPECT_EQ(call("clear_avatar", R"({"email":""})"), failure(kNoAccount));
  EXPECT_EQ(call("adopt_legacy_avatar", R"({"email":" "})"), failure(kNoAccount));
  EXPECT_EQ(save("a@b", "data:image/jpeg,abc"), failure("not a base64 data URL"));
  // The snake_case key is not accepted; the required key is dataUrl.
  EXPECT_EQ(call("save_avatar", R"({"email":"a@b","data_url":"x"})"),
            failure("invalid args `dataUrl` for command `save_avatar`: command save_avatar "
                    "missing required key dataUrl"));

  // The size is printed in whole KB, so a photo one byte over the limit shows the same figure as
  // the limit itself.
  EXPECT_EQ(save("a@b", data_url_of(std::string(kAvatarSizeLimit + 1, 'x'))),
            failure("photo is 1024 KB, over the 1024 KB limit"));
  EXPECT_EQ(read("a@b"), success("null"));
  // A photo of exactly the limit is still accepted.
  EXPECT_EQ(save("a@b", data_url_of(std::string(kAvatarSizeLimit, 'x'))), success("null"));
  EXPECT_NE(read("a@b"), success("null"));

  // Empty or oversized files placed by other means read as no picture.
  EXPECT_EQ(save("a@b", "data:image/jpeg;base64,"), success("null"));
  EXPECT_EQ(read("a@b"), success("null"));
  write_text(avatar_path(data_dir(), "a@b"), std::string(kAvatarSizeLimit + 1, 'x'));
  EXPECT_EQ(read("a@b"), success("null"));
}

TEST_F(AccountPictureTest, AFailedSaveKeepsTheEarlierPicture) {
  ASSERT_EQ(save("a@b", data_url_of("first")), success("null"));
  // The injected writer writes half the bytes and then fails, so the failure comes mid-write; the
  // file already saved must keep its content.
  EXPECT_EQ(write_avatar_file(data_dir(), "a@b", data_url_of("second picture"),
                              testing::write_half_then_fail)
                .error(),
            "could not save the photo: There is not enough space on the disk. (os error 112)");
  EXPECT_EQ(read_text(avatar_path(data_dir(), "a@b")), "first");
}

// The data folder is writable by the user; what stands at a picture's name is replaced only
// when it is a picture file.
TEST_F(AccountPictureTest, ASaveReplacesNothingButAPictureFile) {
  const fs::path folder = avatar_path(data_dir(), "a@b");
  ASSERT_TRUE(platform::create_directories(folder).ok());
  // A folder standing at the picture's name is refused with the system's text and left in place.
  EXPECT_EQ(save("a@b", data_url_of("picture")),
            failure("could not save the photo: Access is denied. (os error 5)"));
  EXPECT_TRUE(fs::is_directory(folder));
#ifndef _WIN32
  const fs::path fifo = avatar_path(data_dir(), "c@d");
  // make_fifo returns a reason when it cannot make the pipe, and the test is then skipped.
  if (auto why = testing::make_fifo(fifo)) GTEST_SKIP() << *why;
  EXPECT_EQ(save("c@d", data_url_of("picture")),
            failure("could not save the photo: Access is denied. (os error 5)"));
  std::error_code ec;
  EXPECT_EQ(fs::symlink_status(fifo, ec).type(), fs::file_type::fifo);
#endif
}

TEST_F(AccountPictureTest, AdoptsTheLegacyPictureOnlyForAnAccountWithoutOne) {
  EXPECT_EQ(call("adopt_legacy_avatar", R"({"email":"new@x"})"), success("null"));  // none there

  write_text(legacy(), "legacy");
  // The address is normalised, so New@X adopts the picture into new@x's file and the legacy file
  // is gone.
  EXPECT_EQ(call("adopt_legacy_avatar", R"({"email":"New@X"})"), success("null"));
  EXPECT_EQ(read_text(avatar_path(data_dir(), "new@x")), "legacy");
  EXPECT_FALSE(fs::exists(legacy()));

  ASSERT_EQ(save("own@x", data_url_of("own")), success("null"));
  write_text(legacy(), "legacy");
  // An account that already has a picture keeps it, and the legacy file is deleted all the same.
  EXPECT_EQ(call("adopt_legacy_avatar", R"({"email":"own@x"})"), success("null"));
  EXPECT_EQ(read_text(avatar_path(data_dir(), "own@x")), "own");
  EXPECT_FALSE(fs::exists(legacy()));

  write_text(legacy(), "legacy");
  EXPECT_EQ(call("discard_legacy_avatar"), success("null"));
  EXPECT_FALSE(fs::exists(legacy()));
  // Discarding when no legacy file is there also succeeds.
  EXPECT_EQ(call("discard_legacy_avatar"), success("null"));
}

TEST_F(AccountPictureTest, AFailedMoveKeepsTheLegacyPicture) {
  write_text(legacy(), "legacy");
  const auto refuse = [](const fs::path&, const fs::path&) -> SysStatus {
    return Fail(make_system_error(5, "Access is denied."));
  };
  // The move function always refuses, yet adopting reports success. The legacy picture stays and
  // no account file appears.
  EXPECT_TRUE(adopt_legacy_avatar_file(data_dir(), "new@x", refuse).ok());
  EXPECT_EQ(read_text(legacy()), "legacy");
  EXPECT_FALSE(fs::exists(avatar_path(data_dir(), "new@x")));
}

}  // namespace
}  // namespace zintrel
