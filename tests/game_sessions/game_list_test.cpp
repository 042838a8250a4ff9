// The list of registered games through the dispatcher, as the front end edits it, and the rule
// that compares executable paths.
#include "game_sessions/game_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "common/text.h"
#include "common/unicode_case.h"
#include "drives/maintenance_fixture.h"
#include "game_sessions/exe_path.h"

namespace zintrel {
namespace {

using game_sessions::normalize_exe_path;
using testing::failure;
using testing::success;

// These are the three refusal texts of the add command, compared in full against the replies
// below.
constexpr char kNotAFullPath[] = "select an existing executable using its full path";
constexpr char kNotAnExe[] = "select an executable with the .exe extension";
constexpr char kAlreadyListed[] = "this game is already on the list";

// Commands run through the dispatcher against the fixture's data folder, where the list is kept in
// one file.
class GameListTest : public testing::MaintenanceTest {
 protected:
  std::filesystem::path list_file() const {
    return data_dir() / game_sessions::kGameSessionsFileName;
  }
  bool list_file_exists() const { return data_file_exists(game_sessions::kGameSessionsFileName); }

#ifndef _WIN32
  // A file on the simulated PC's drive C:, at `relative` under its root.
  std::filesystem::path put_file(const std::string& relative, const std::string& bytes = "MZ") {
    const std::filesystem::path file = sim_root() / relative;
    // The parent folders are created first, so that writing the file does not fail for a missing
    // directory.
    EXPECT_TRUE(platform::create_directories(file.parent_path()).ok());
    testing::write_text(file, bytes);
    return file;
  }
#endif
};

#ifndef _WIN32
TEST_F(GameListTest, TheCommandsEditTheListAsTheFrontEndSeesIt) {
  // Before any file exists, the feature reads as off with an empty list.
  EXPECT_EQ(call("game_sessions_enabled"), success("false"));
  EXPECT_EQ(call("list_game_sessions"), success("[]"));
  EXPECT_FALSE(list_file_exists()) << "reading creates no file";

  // Foo.EXE exists, run.bat exists but is not an executable, and Folder.exe is a directory with an
  // .exe name, so each refusal below has its own cause.
  put_file("Games/Foo.EXE");
  put_file("Tools/run.bat");
  ASSERT_TRUE(platform::create_directories(sim_root() / "Games" / "Folder.exe").ok());
  const struct {
    const char* path;
    host::Reply answer;
  } adds[] = {
      {R"(C:/Games/Foo.EXE)", success(R"({"path":"C:/Games/Foo.EXE","name":"Foo"})")},
      {R"(c:\\games\\foo.exe)", failure(kAlreadyListed)},
      {R"(\\\\?\\C:\\GAMES\\foo.exe)", failure(kAlreadyListed)},
      {R"(Games\\foo.exe)", failure(kNotAFullPath)},
      {R"(C:foo.exe)", failure(kNotAFullPath)},
      {R"(C:\\Games\\Folder.exe)", failure(kNotAFullPath)},
      {R"(C:\\Games\\Missing.exe)", failure(kNotAFullPath)},
      {R"(C:\\Tools\\run.bat)", failure(kNotAnExe)},
  };
  for (const auto& add : adds) {
    EXPECT_EQ(call("add_game_session", std::string(R"({"path":")") + add.path + R"("})"),
              add.answer)
        << add.path;
  }
  EXPECT_EQ(call("list_game_sessions"), success(R"([{"path":"C:/Games/Foo.EXE","name":"Foo"}])"));
  // Saving writes pretty JSON with two-space indents, enabled before games, and no final newline.
  EXPECT_EQ(testing::read_text(list_file()),
            "{\n  \"enabled\": false,\n  \"games\": [\n    {\n      \"path\": "
            "\"C:/Games/Foo.EXE\",\n      \"name\": \"Foo\"\n    }\n  ]\n}");

  EXPECT_EQ(call("set_game_sessions_enabled", R"({"enabled":true})"), success("null"));
  EXPECT_EQ(call("game_sessions_enabled"), success("true"));
  // Nothing matches: the file is written anyway (here from a compact form), the list unchanged.
  write_data_file(game_sessions::kGameSessionsFileName,
                  R"({"enabled":true,"games":[{"path":"C:/Games/Foo.EXE","name":"Foo"}]})");
  // Removing a path that matches no entry still succeeds and rewrites the file, turning the
  // compact text into the pretty layout.
  EXPECT_EQ(call("remove_game_session", R"({"path":"C:\\Games\\Other.exe"})"), success("null"));
  EXPECT_EQ(testing::read_text(list_file()),
            "{\n  \"enabled\": true,\n  \"games\": [\n    {\n      \"path\": "
            "\"C:/Games/Foo.EXE\",\n      \"name\": \"Foo\"\n    }\n  ]\n}");
  // Another spelling of the same existing file matches by its normalised form.
  EXPECT_EQ(call("remove_game_session", R"({"path":"c:\\GAMES\\foo.exe"})"), success("null"));
  EXPECT_EQ(call("list_game_sessions"), success("[]"));
  // Once the last game is removed, the empty games array is saved as [] on one line.
  EXPECT_EQ(testing::read_text(list_file()), "{\n  \"enabled\": true,\n  \"games\": []\n}");
}

// Neither listed file exists on the simulated drive, so the entries are compared by text with case
// ignored. Only the first entry matches, and the entry under C:\Keep stays.
TEST_F(GameListTest, AGameWhoseFileIsGoneIsRemovedByTheSameTextIgnoringCase) {
  write_data_file(game_sessions::kGameSessionsFileName,
                  R"({"enabled":true,"games":[{"path":"c:\\games\\foo.exe","name":"foo"},)"
                  R"({"path":"C:\\Keep\\foo.exe","name":"foo"}]})");
  EXPECT_EQ(call("remove_game_session", R"({"path":"C:\\GAMES\\FOO.EXE"})"), success("null"));
  EXPECT_EQ(call("list_game_sessions"), success(R"([{"path":"C:\\Keep\\foo.exe","name":"foo"}])"));
}

// The listed path contains .., which normalisation refuses, so it never equals the new path's
// normalised form. The add of the same file therefore succeeds and is stored with backslashes as
// typed.
TEST_F(GameListTest, ListedPathsThatNoLongerNormalisePassTheDuplicateTest) {
  put_file("Games/Foo.exe");
  write_data_file(game_sessions::kGameSessionsFileName,
                  R"({"enabled":false,"games":[{"path":"C:\\Games\\..\\Foo.exe","name":"x"}]})");
  EXPECT_EQ(call("add_game_session", R"({"path":"C:\\Games\\Foo.exe"})"),
            success(R"({"path":"C:\\Games\\Foo.exe","name":"Foo"})"));
}
#endif

TEST_F(GameListTest, AnUnreadableFileReadsAsTheDefaultAndIsReplacedAtTheNextSave) {
  // Each text fails to read for its own reason: a missing member, an entry without a name, a
  // repeated key, a mistyped member, games as an object, trailing text, a byte that is not UTF-8,
  // or no text at all. Reading then reports the defaults (off and empty) and leaves the file as it
  // was.
  for (const char* text : {
           R"({"enabled":true})",
           R"({"games":[]})",
           R"({"enabled":true,"games":[{"path":"a.exe"}]})",
           R"({"enabled":true,"enabled":true,"games":[]})",
           R"({"enabled":1,"games":[]})",
           R"({"enabled":true,"games":{}})",
           R"({"enabled":true,"games":[]} x)",
           "{\"enabled\":true,\"games\":[{\"path\":\"\xff.exe\",\"name\":\"n\"}]}",
           "",
       }) {
    write_data_file(game_sessions::kGameSessionsFileName, text);
    EXPECT_EQ(call("game_sessions_enabled"), success("false")) << text;
    EXPECT_EQ(call("list_game_sessions"), success("[]")) << text;
    EXPECT_EQ(testing::read_text(list_file()), text) << "reading leaves the file alone";
  }
  // Extra members at either level, and any member order, are accepted.
  write_data_file(game_sessions::kGameSessionsFileName,
                  R"({"extra":[1],"games":[{"name":"A","x":0,"path":"C:\\a.exe"}],)"
                  R"("enabled":true})");
  EXPECT_EQ(call("game_sessions_enabled"), success("true")) << "unknown members are ignored";
  EXPECT_EQ(call("list_game_sessions"), success(R"([{"path":"C:\\a.exe","name":"A"}])"));

  // This file says enabled but lacks games, so it reads as the default. The save that follows the
  // removal writes that default, which sets enabled to false.
  write_data_file(game_sessions::kGameSessionsFileName, R"({"enabled":true})");
  EXPECT_EQ(call("remove_game_session", R"({"path":"x"})"), success("null"));
  EXPECT_EQ(testing::read_text(list_file()), "{\n  \"enabled\": false,\n  \"games\": []\n}");
}

TEST_F(GameListTest, MissingOrMistypedArgumentsAreRefusedBeforeTheFileIsTouched) {
  // Each call has a missing argument or one of the wrong JSON type and is refused. No list file
  // appears afterwards, so the arguments are checked before any file access.
  for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
           {"add_game_session", "{}"},
           {"add_game_session", R"({"path":3})"},
           {"remove_game_session", "{}"},
           {"set_game_sessions_enabled", R"({"enabled":"true"})"},
       }) {
    EXPECT_FALSE(call(command, args).success) << command << " " << args;
  }
  EXPECT_FALSE(list_file_exists());
}

TEST_F(GameListTest, WithoutADataFolderEveryCommandSaysSo) {
  // With no data folder, all five commands fail with the same message.
  testing::FakeApp lost(std::nullopt);
  for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
           {"add_game_session", R"({"path":"C:\\a.exe"})"},
           {"remove_game_session", R"({"path":"C:\\a.exe"})"},
           {"list_game_sessions", "{}"},
           {"game_sessions_enabled", "{}"},
           {"set_game_sessions_enabled", R"({"enabled":true})"},
       }) {
    EXPECT_EQ(testing::call_command(lost, command, std::string_view(args)),
              failure("could not resolve the app data folder: unknown path"))
        << command;
  }
}

TEST_F(GameListTest, TheNameIsTheLastComponentWithoutItsLastExtension) {
  // The name is the text after the last slash or backslash, with its last extension removed:
  // Big.Game.exe gives Big.Game. A name that is only ".exe" keeps it, a name with no dot stays
  // whole, and a path ending in a separator returns the whole text.
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\Games\Big.Game.exe)", "Big.Game"}, {"C:/Games/Foo.EXE", "Foo"},
      {R"(C:\Games/sub\.exe)", ".exe"},         {R"(\\server\share\tool)", "tool"},
      {R"(C:\Games\)", R"(C:\Games\)"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(game_sessions::game_name_of(path), name) << path;
}

TEST(NormalizeExePathTest, TextsThatNameNoFileFollowTheTextualRules) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"(C:\Nowhere\Game.EXE)", R"(c:\nowhere\game.exe)"},
      {"C:/Nowhere/Game.exe", R"(c:\nowhere\game.exe)"},
      {R"(\\?\C:\Nowhere\X.exe)", R"(c:\nowhere\x.exe)"},
      {R"(\\?\unc\server\share\x.exe)", R"(\\server\share\x.exe)"},
      {R"(\\server\share\x.exe)", R"(\\server\share\x.exe)"},
      {R"(\\server\x.exe)", std::nullopt},
      {R"(C:\Nowhere\..\x.exe)", std::nullopt},
      {R"(C:\Nowhere\.\x.exe)", std::nullopt},
      {R"(C:\Nowhere\\x.exe)", R"(c:\nowhere\\x.exe)"},
      {R"(C:\Nowhere\run.bat)", std::nullopt},
      {R"(C:\.exe)", R"(c:\.exe)"},
      {R"(C:\)", std::nullopt},
      {"C:x.exe", std::nullopt},
      {R"(Nowhere\x.exe)", std::nullopt},
      {".exe", std::nullopt},
      {"", std::nullopt},
      {"C:\\Nowhere\\\xC4\xB0.exe", "c:\\nowhere\\i\xCC\x87.exe"},  // U+0130 lower-cases long
  };
  for (const auto& [path, normalized] : cases) {
    EXPECT_EQ(normalize_exe_path(path), normalized) << path;
  }
  // The string_view is given length 9, so the embedded NUL stays in the text, and such a path is
  // refused.
  EXPECT_EQ(normalize_exe_path(std::string_view("C:\\a\0.exe", 9)), std::nullopt);
}

#ifdef _WIN32
TEST_F(GameListTest, ARealFileReachedInOtherCaseAndWithSlashesGivesItsFinalPathLowerCased) {
  const std::filesystem::path file = data_dir() / "Games" / "MixedCase.exe";
  ASSERT_TRUE(platform::create_directories(file.parent_path()).ok());
  testing::write_text(file, "MZ");
  auto final_path = platform::final_path(file);
  ASSERT_TRUE(final_path.ok());
  std::string typed = ascii_lower(path_to_utf8(file));
  std::replace(typed.begin(), typed.end(), '\\', '/');
  std::string expected = path_to_utf8(*final_path).substr(4);  // without "\\?\"
  EXPECT_EQ(normalize_exe_path(typed), to_lower_full(expected));
  EXPECT_EQ(call("add_game_session", Json{{"path", typed}}.dump()),
            success(Json{{"path", typed}, {"name", "mixedcase"}}.dump()));
}
#endif

// The thread takes the shared list lock and throws while the guard is held, which leaves the lock
// poisoned for later callers. Each command tried afterwards fails with kPoisonedLock, and no list
// file is written.
TEST_F(GameListTest, AFaultInsideTheLockPoisonsItForEveryCommand) {
  // The lock is process-wide and stays poisoned: this test comes last in its suite.
  std::thread([] {
    try {
      auto guard = game_sessions::game_sessions_lock().lock();
      throw std::runtime_error("fault");
    } catch (const std::runtime_error&) {
    }
  }).join();
  for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
           {"remove_game_session", R"({"path":"C:\\a.exe"})"},
           {"list_game_sessions", "{}"},
           {"game_sessions_enabled", "{}"},
           {"set_game_sessions_enabled", R"({"enabled":true})"},
       }) {
    EXPECT_EQ(call(command, args), failure(game_sessions::kPoisonedLock)) << command;
  }
  EXPECT_FALSE(list_file_exists());
}

}  // namespace
}  // namespace zintrel
