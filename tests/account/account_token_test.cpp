// The kept sign-in token: its round trip through the commands as the page calls them, who may
// call them, and the file it lives in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account/account_token.h"
#include "commands/command_harness.h"
#include "config/command_access.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::failure;
using testing::read_text;
using testing::success;
using testing::write_text;

// Long enough that its bytes could not turn up in a sealed file by chance.
constexpr char kToken[] = "tok-2f9c1e7a.b64~Zm9vYmFy_0123456789abcdef";

class AccountTokenTest : public testing::CommandTest {
 protected:
  host::Reply store(const std::string& token) {
    return call("store_account_token", nlohmann::json{{"token", token}}.dump());
  }
  host::Reply read() { return call("read_account_token", "{}"); }
  host::Reply clear() { return call("clear_account_token", "{}"); }
  fs::path token_file() const { return data_dir() / kAccountTokenFileName; }
  static std::string json_string(const std::string& text) { return nlohmann::json(text).dump(); }
};

TEST_F(AccountTokenTest, AStoredTokenReadsBackUntilItIsCleared) {
  EXPECT_EQ(read(), success("null"));
  EXPECT_EQ(clear(), success("null")) << "clearing nothing is no error";

  // The data folder does not exist yet: the first store makes it.
  EXPECT_EQ(store("first"), success("null"));
  EXPECT_EQ(store(kToken), success("null"));
  EXPECT_EQ(read(), success(json_string(kToken)));

  EXPECT_EQ(clear(), success("null"));
  EXPECT_FALSE(fs::exists(token_file()));
  EXPECT_EQ(read(), success("null"));
}

TEST_F(AccountTokenTest, OnlyTheMainWindowMayCallTheCommands) {
  for (const char* command : {"store_account_token", "read_account_token", "clear_account_token"}) {
    EXPECT_TRUE(config::check_command_access("main", command).ok()) << command;
    const Status hud = config::check_command_access("hud", command);
    ASSERT_FALSE(hud.ok()) << command;
    EXPECT_EQ(hud.error(), std::string("Command ") + command + " not allowed by ACL");
  }
}

TEST_F(AccountTokenTest, AFileThatIsNoTokenReadsAsNone) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  // Larger than any sealed token.
  write_text(token_file(), std::string(kAccountTokenFileLimit + 1, 'x'));
  EXPECT_EQ(read(), success("null"));
  // A folder in the file's place can be neither read nor replaced.
  fs::remove(token_file());
  fs::create_directory(token_file());
  EXPECT_EQ(read(), success("null"));
  EXPECT_FALSE(store(kToken).success);
}

#ifdef _WIN32
TEST_F(AccountTokenTest, TheFileHoldsTheTokenSealed) {
  ASSERT_EQ(store(kToken), success("null"));
  const std::string bytes = read_text(token_file());
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(kToken), std::string::npos);
  EXPECT_EQ(bytes.find("2f9c1e7a"), std::string::npos);

  // Bytes that are no seal of this user's do not unseal.
  write_text(token_file(), kToken);
  EXPECT_EQ(read(), success("null"));
}
#else
TEST_F(AccountTokenTest, TheFileIsTheOwnersOnly) {
  ASSERT_EQ(store(kToken), success("null"));
  EXPECT_EQ(fs::status(token_file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Replacing keeps it so.
  ASSERT_EQ(store("second"), success("null"));
  EXPECT_EQ(fs::status(token_file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AccountTokenTest, ALinkPlantedAtTheFileIsNeitherWrittenThroughNorRead) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  const fs::path elsewhere = data_dir() / "elsewhere.txt";
  write_text(elsewhere, "kept");
  fs::create_symlink(elsewhere, token_file());

  const host::Reply stored = store(kToken);
  EXPECT_FALSE(stored.success);
  EXPECT_NE(stored.json.find("could not save the sign-in token: "), std::string::npos)
      << stored.json;
  EXPECT_EQ(stored.json.find(kToken), std::string::npos) << "the token never enters a text";
  EXPECT_EQ(read_text(elsewhere), "kept");
  EXPECT_TRUE(fs::is_symlink(token_file()));
  EXPECT_EQ(read(), success("null"));

  // Clearing removes the link itself, never its target.
  EXPECT_EQ(clear(), success("null"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(token_file())));
  EXPECT_EQ(read_text(elsewhere), "kept");
}
#endif

}  // namespace
}  // namespace zintrel
