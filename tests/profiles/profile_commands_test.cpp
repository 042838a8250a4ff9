// The profile commands end to end through the dispatcher: a profile captured from the applied
// tweaks, saved, listed, applied again in one batch, exported, imported back and deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>

#include "commands/command_harness.h"
#include "common/utf.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::failure;
using testing::success;

// Each test calls the dispatcher by command name with JSON argument text. It compares the whole
// reply, both the success flag and the JSON, against success(...) or failure(...).
class ProfileCommandsTest : public testing::CommandTest {
 protected:
  // Both tweaks that these tests apply are handed to preserve before each test body runs.
  void SetUp() override {
    CommandTest::SetUp();
    for (const char* id : {"dark_mode", "menu_show_delay"}) preserve(id);
  }

  // The ids list_tweaks marks as applied.
  std::vector<std::string> applied() {
    // This reads list_tweaks' JSON array and keeps the ids whose "applied" flag is true, in listed
    // order. If the listing fails, it records the failure and returns an empty list, so the
    // caller's comparison fails instead of parsing a bad reply.
    const host::Reply listed = call("list_tweaks");
    EXPECT_TRUE(listed.success) << listed.json;
    std::vector<std::string> ids;
    if (!listed.success) return ids;
    for (const auto& tweak : nlohmann::json::parse(listed.json)) {
      if (tweak.at("applied").get<bool>()) ids.push_back(tweak.at("id"));
    }
    return ids;
  }

  // The argument text is the compact serialisation that nlohmann's default dump produces.
  static std::string args(const nlohmann::json& value) { return value.dump(); }

  // A temporary folder for the profile files that the tests write and read by path.
  testing::TempDir files;
};

TEST_F(ProfileCommandsTest, CaptureSaveListApplyExportImportDelete) {
  // apply_tweaks answers an empty array here. The ids are given out of order, yet the captured
  // profile lists them sorted.
  ASSERT_EQ(call("apply_tweaks", R"({"ids":["menu_show_delay","dark_mode"]})"), success("[]"));

  // Spaces and tabs around the name are trimmed, so "  Evening \t" is captured as "Evening".
  const host::Reply captured = call("capture_profile", R"({"name":"  Evening \t"})");
  ASSERT_TRUE(captured.success) << captured.json;
  nlohmann::json profile = nlohmann::json::parse(captured.json);
  EXPECT_EQ(profile.at("format"), 1);
  EXPECT_EQ(profile.at("name"), "Evening");
  EXPECT_EQ(profile.at("tweaks"), nlohmann::json({"dark_mode", "menu_show_delay"}));
  // The captured tweaks come from the applied set, not from the order that was given to
  // apply_tweaks.
  EXPECT_EQ(call("list_profiles"), success("[]"));  // capturing saves nothing

  // save_profile takes the captured object unchanged and answers JSON null.
  ASSERT_EQ(call("save_profile", args({{"profile", profile}})), success("null"));
  const host::Reply listed = call("list_profiles");
  ASSERT_TRUE(listed.success) << listed.json;
  // The listing returns the saved profile exactly as capture produced it, key order included.
  EXPECT_EQ(listed.json, "[" + captured.json + "]");

  // Back to nothing applied, then the listed profile's tweaks in one batch.
  ASSERT_EQ(call("rollback_tweaks", R"({"ids":["dark_mode","menu_show_delay"]})"), success("[]"));
  ASSERT_TRUE(applied().empty());
  // The profile is taken back from the listing, so the re-apply uses what was stored rather than
  // the in-memory copy.
  const nlohmann::json saved = nlohmann::json::parse(listed.json).at(0);
  EXPECT_EQ(call("apply_tweaks", args({{"ids", saved.at("tweaks")}})), success("[]"));
  EXPECT_EQ(applied(), (std::vector<std::string>{"dark_mode", "menu_show_delay"}));

  const host::Reply exported = call("export_profile", args({{"profile", saved}}));
  ASSERT_TRUE(exported.success) << exported.json;
  // export_profile answers a JSON string holding the file text. That text is the captured object
  // pretty-printed with a two-space indent in its original key order. ordered_json keeps that
  // order, whereas plain json would sort the keys.
  const std::string text = nlohmann::json::parse(exported.json).get<std::string>();
  EXPECT_EQ(text, nlohmann::ordered_json::parse(captured.json).dump(2));

  const std::string path = path_to_utf8(files.path() / "Evening.json");
  ASSERT_EQ(call("write_profile_file", args({{"path", path}, {"profile", saved}})),
            success("null"));
  // The file written to disk holds exactly the export text.
  EXPECT_EQ(testing::read_text(files.path() / "Evening.json"), text);
  // Reading the file and importing the same text both give the profile plus an empty "unknown"
  // list.
  const std::string imported = R"({"profile":)" + captured.json + R"(,"unknown":[]})";
  EXPECT_EQ(call("read_profile_file", args({{"path", path}})), success(imported));
  EXPECT_EQ(call("import_profile", args({{"contents", text}})), success(imported));

  EXPECT_EQ(call("delete_profile", R"({"name":"Evening"})"), success("null"));
  EXPECT_EQ(call("list_profiles"), success("[]"));
  // Deleting a name that has no saved file also answers null, so a repeated delete does not fail.
  EXPECT_EQ(call("delete_profile", R"({"name":"Evening"})"), success("null"));
}

// Paths the dialogs never give, and places where only a file may be replaced: each is refused
// before anything is written, and what stood there stays.
TEST_F(ProfileCommandsTest, WritingAProfileFileRefusesPathsThatNameNoPlainFile) {
  const nlohmann::json profile = {
      {"format", 1}, {"name", "n"}, {"created_at", "1"}, {"tweaks", nlohmann::json::array()}};
  const std::string folder = path_to_utf8(files.path());
  const std::string bad_name =
      "could not write the file: The filename, directory name, or volume label syntax is "
      "incorrect. (os error 123)";
  struct Case {
    std::string path;
    std::string text;
  };
  // NUL, newline and other control characters anywhere in the path all get the invalid-name text.
  // A relative path gets its own refusal. The existing folder, which is not a file, gets the
  // access-denied text.
  const Case cases[] = {
      {folder + "/evil" + std::string(1, '\0') + ".json", bad_name},
      {folder + "/line\nbreak.json", bad_name},
      {folder + "/unit\x1fsep.json", bad_name},
      {folder + "\x01/p.json", bad_name},
      {"relative.json", "could not write the file: The specified path is invalid. (os error 161)"},
      {folder, "could not write the file: Access is denied. (os error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(call("write_profile_file", args({{"path", c.path}, {"profile", profile}})),
              failure(c.text));
  }
  // Nothing was written into the temporary folder, and the relative path was not created in the
  // working directory either.
  EXPECT_TRUE(fs::is_empty(files.path()));
  EXPECT_FALSE(fs::exists("relative.json"));

  // A real file named "evil" now exists. The NUL-bearing path must still fail on open, which shows
  // it is not cut short at the NUL.
  testing::write_text(files.path() / "evil", "{}");
  EXPECT_EQ(call("read_profile_file", args({{"path", cases[0].path}})),
            failure("could not open the file: The filename, directory name, or volume label "
                    "syntax is incorrect. (os error 123)"));
}

#ifndef _WIN32
// The test skips when a FIFO cannot be made. Otherwise the write must be refused, the entry must
// still be a FIFO, and it must be the folder's only entry, so no replacement or temporary file was
// left.
TEST_F(ProfileCommandsTest, WritingAProfileOverANamedPipeLeavesThePipe) {
  const fs::path fifo = files.path() / "profile.json";
  if (auto why = testing::make_fifo(fifo)) GTEST_SKIP() << *why;
  const nlohmann::json profile = {
      {"format", 1}, {"name", "n"}, {"created_at", "1"}, {"tweaks", nlohmann::json::array()}};
  EXPECT_EQ(call("write_profile_file", args({{"path", path_to_utf8(fifo)}, {"profile", profile}})),
            failure("could not write the file: Access is denied. (os error 5)"));
  std::error_code ec;
  // symlink_status examines the entry itself rather than anything it might point to.
  EXPECT_EQ(fs::symlink_status(fifo, ec).type(), fs::file_type::fifo);
  EXPECT_EQ(std::distance(fs::directory_iterator(files.path()), fs::directory_iterator()), 1);
}
#endif

// Shape errors name the argument and the command, while content rules such as a blank name or the
// same profile twice give user sentences. The outer arguments use camelCase keys. The comparison
// value takes snake_case keys or a two-element array.
TEST_F(ProfileCommandsTest, RefusesMalformedArgumentsBeforeTheWork) {
  struct Case {
    const char* command;
    const char* args;
    const char* text;
  };
  const Case cases[] = {
      {"save_profile", R"({"profile":{"format":1,"name":"n","tweaks":[]}})",
       "invalid args `profile` for command `save_profile`: missing field `created_at`"},
      {"save_profile", R"({"profile":{"format":1,"name":"   ","created_at":"1","tweaks":[]}})",
       "a profile needs a name"},
      {"compare_kavrin_profiles", R"({"left_name":"a","right_name":"b"})",
       "invalid args `leftName` for command `compare_kavrin_profiles`: command "
       "compare_kavrin_profiles missing required key leftName"},
      {"compare_kavrin_profiles", R"({"leftName":"a","rightName":"a"})",
       "Choose two different saved profiles to compare."},
      {"preview_kavrin_report", R"({"comparison":{"leftName":"a","rightName":"b"}})",
       "invalid args `comparison` for command `preview_kavrin_report`: unknown field "
       "`leftName`, expected `left_name` or `right_name`"},
      {"preview_kavrin_report", R"({"comparison":["a","b","c"]})",
       "invalid args `comparison` for command `preview_kavrin_report`: invalid length 3, "
       "expected struct ComparisonRequest with 2 elements"},
      {"preview_kavrin_report", R"({"comparison":{"left_name":"a","left_name":"b"}})",
       "invalid args `comparison` for command `preview_kavrin_report`: duplicate field "
       "`left_name`"},
      {"preview_kavrin_report", R"({"comparison":["a","a"]})",
       "Choose two different saved profiles to compare."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + c.args);
    EXPECT_EQ(call(c.command, c.args), failure(c.text));
  }
  // None of the refused calls saved a profile.
  EXPECT_EQ(call("list_profiles"), success("[]"));
}

}  // namespace
}  // namespace zintrel
