// Profiles as records and as files: the one reading rule set, the file form, the file names of
// profile names, and the profiles folder's save, list and delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/utf.h"
#include "platform/files.h"
#include "profiles/profile_files.h"
#include "profiles/profile_transfer.h"
#include "profiles/saved_profiles.h"
#include "profiles/tweak_profile.h"
#include "support/interrupted_write.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_half_then_fail;
using testing::write_text;

// Builds a current-format profile. The defaults supply a fixed creation text and one tweak, so
// each test states only what it varies.
TweakProfile profile_named(std::string name, std::string created_at = "1700000000",
                           std::vector<std::string> tweaks = {"dark_mode"}) {
  return {kProfileFormat, std::move(name), std::move(created_at), std::move(tweaks)};
}

std::vector<std::string> names_of(const std::vector<TweakProfile>& profiles) {
  std::vector<std::string> names;
  for (const TweakProfile& profile : profiles) names.push_back(profile.name);
  return names;
}

// The names of the folder's entries, sorted.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  // A folder that cannot be listed yields an empty result instead of an error, and this is how a
  // missing profiles folder looks here.
  auto listed = platform::list_directory(folder);
  if (listed.ok()) {
    for (const fs::path& name : *listed) names.push_back(path_to_utf8(name));
  }
  // Sorting makes the checks independent of the file system's listing order. std::string compares
  // bytes, so upper-case ASCII comes before lower-case and the UTF-8 names come last.
  std::sort(names.begin(), names.end());
  return names;
}

// Fields may come in any order, and unknown fields are ignored even when repeated. The array form
// is read by position, and format 0 and an empty name pass at this level, as does trailing
// whitespace. Repeated known fields, missing fields and wrong types are refused, as are a negative
// format or 4294967296 (one past the largest 32-bit unsigned value), trailing content and bytes
// before the JSON.
TEST(TweakProfileReader, ReadsOneRuleSetAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* fault;  // nullptr: read
  };
  const Case cases[] = {
      {R"({"tweaks":["a"],"created_at":"1","name":"n","format":1})", nullptr},
      {R"({"format":1,"name":"n","created_at":"1","tweaks":[],"comment":"x","comment":2})",
       nullptr},
      {R"([1,"n","1",["a","b"]])", nullptr},
      {"{\"format\":0,\"name\":\"\",\"created_at\":\"x\",\"tweaks\":[]} \t\r\n", nullptr},
      {R"({"format":1,"name":"n","name":"m","created_at":"1","tweaks":[]})",
       "duplicate field `name`"},
      {R"({"format":1,"name":"n","tweaks":[]})", "missing field `created_at`"},
      {R"({})", "missing field `format`"},
      {R"([1,"n","1"])", "invalid length 3"},
      {R"({"format":1.5,"name":"n","created_at":"1","tweaks":[]})", "invalid type"},
      {R"({"format":-1,"name":"n","created_at":"1","tweaks":[]})", "invalid value"},
      {R"({"format":4294967296,"name":"n","created_at":"1","tweaks":[]})", "invalid value"},
      {R"({"format":1,"name":"n","created_at":1,"tweaks":[]})", "invalid type"},
      {R"({"format":1,"name":"n","created_at":"1","tweaks":["a",2]})", "invalid type"},
      {"{\"format\":1,\"name\":\"n\",\"created_at\":\"1\",\"tweaks\":[]} {}", "trailing"},
      {"\xEF\xBB\xBF{\"format\":1,\"name\":\"n\",\"created_at\":\"1\",\"tweaks\":[]}",
       "expected value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each fault is matched as a substring of the parser's description, so only the key part of
    // the message is pinned.
    const JsonResult<TweakProfile> read = parse_tweak_profile(c.text);
    if (c.fault == nullptr) {
      EXPECT_TRUE(read.ok()) << read.error().text();
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_NE(read.error().description.find(c.fault), std::string::npos)
          << read.error().description;
    }
  }
}

// The file form is indented by two spaces, with keys in the order format, name, created_at,
// tweaks. Quotes are escaped, non-ASCII text is written as raw UTF-8, and an empty tweaks list is
// written as [] on its own line.
TEST(TweakProfileWriter, WritesTheFileFormExactly) {
  const TweakProfile profile{1, "Jeu \"rapide\" ü", "1700000000", {"dark_mode", "menu_show_delay"}};
  EXPECT_EQ(tweak_profile_to_pretty_json(profile).value(),
            "{\n  \"format\": 1,\n  \"name\": \"Jeu \\\"rapide\\\" ü\",\n"
            "  \"created_at\": \"1700000000\",\n  \"tweaks\": [\n    \"dark_mode\",\n"
            "    \"menu_show_delay\"\n  ]\n}");
  EXPECT_EQ(
      tweak_profile_to_pretty_json({1, "", "0", {}}).value(),
      "{\n  \"format\": 1,\n  \"name\": \"\",\n  \"created_at\": \"0\",\n  \"tweaks\": []\n}");
}

// Import refuses text that is not a profile and formats newer than it supports, but it accepts
// format 0. Allowed ids stay in the profile in their order, duplicates included. Every other id
// goes to unknown, including a differently cased one and ids outside allowed_tweak_ids.
TEST(ProfileImport, RefusesWhatIsNotAProfileAndSplitsTheIds) {
  EXPECT_EQ(import_profile("{}").error(), "this file isn't a Zintrel profile");
  EXPECT_EQ(import_profile("plain words").error(), "this file isn't a Zintrel profile");
  EXPECT_EQ(import_profile(R"({"format":2,"name":"n","created_at":"1","tweaks":[]})").error(),
            "this profile was made by a newer version of Zintrel");

  const Result<ImportedProfile> imported = import_profile(
      R"({"format":0,"name":"n","created_at":"1",
          "tweaks":["dark_mode","tcp_congestion_bbr","DARK_MODE","dark_mode","cpu_energy_performance"]})");
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported->profile.format, 0u);
  EXPECT_EQ(imported->profile.tweaks, (std::vector<std::string>{"dark_mode", "dark_mode"}));
  EXPECT_EQ(imported->unknown, (std::vector<std::string>{"tcp_congestion_bbr", "DARK_MODE",
                                                         "cpu_energy_performance"}));
}

// The allowed list has 54 ids, running from dark_mode to privacy_dns, with power_plan_performance
// at index 42. The three checked ids are outside it.
TEST(ProfileIds, HoldTheRegistryRowsAndTheTwelveOthers) {
  const std::vector<std::string> ids = allowed_tweak_ids();
  ASSERT_EQ(ids.size(), 54u);
  EXPECT_EQ(ids.front(), "dark_mode");
  EXPECT_EQ(ids[42], "power_plan_performance");
  EXPECT_EQ(ids.back(), "privacy_dns");
  for (const char* left_out : {"tcp_congestion_bbr", "disable_core_parking", "pcie_link_power"}) {
    EXPECT_EQ(std::find(ids.begin(), ids.end(), left_out), ids.end()) << left_out;
  }
}

// Names are trimmed first. Separators, dots, colons, tabs and "!" each become "_", and the emoji
// becomes two underscores. Non-ASCII letters and digits, spaces, "-" and "_" are kept, and device
// names such as CON are kept as they are. An empty name gives ".json", and every path stays
// directly inside the folder.
TEST(ProfileFileNames, MapEveryNameIntoTheFolder) {
  struct Case {
    const char* name;
    const char* file_name;
  };
  const Case cases[] = {
      {"Work", "Work.json"},     {"  Work  ", "Work.json"},
      {"a/b", "a_b.json"},       {"..\\..\\evil", "______evil.json"},
      {"C:x.y", "C_x_y.json"},   {"\tTab", "_Tab.json"},
      {"CON", "CON.json"},       {"Ünïcode 日本 ٣ Ⅻ-_", "Ünïcode 日本 ٣ Ⅻ-_.json"},
      {"fun 😀!", "fun __.json"}, {"", ".json"},
  };
  const fs::path folder = fs::path("data") / "profiles";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = profile_file_path(folder, c.name);
    EXPECT_EQ(path_to_utf8(path.filename()), c.file_name);
    EXPECT_EQ(path.parent_path(), folder);
  }
}

// Each test gets a fresh temporary data folder, and the profiles folder inside it appears only
// once something is saved.
class SavedProfilesTest : public ::testing::Test {
 protected:
  fs::path data_dir() const { return dir_.path(); }
  fs::path folder() const { return profiles_folder(dir_.path()); }

 private:
  TempDir dir_;
};

TEST_F(SavedProfilesTest, SavesListsAndDeletesAwkwardNames) {
  EXPECT_TRUE(list_profiles(data_dir()).empty());  // no folder yet
  // A blank name is refused before the profiles folder is created.
  EXPECT_EQ(save_profile(data_dir(), profile_named("   ")).error(), "a profile needs a name");
  EXPECT_FALSE(platform::entry_info(folder()).ok());  // nothing created for a blank name

  const std::vector<std::string> names = {"a/b", "CON", "NUL", " Spaced ", "x.y:z", "日本"};
  // The creation texts 100 to 105 follow the save order, so the newest-first listing is the names
  // reversed.
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(save_profile(data_dir(), profile_named(names[i], std::to_string(100 + i))).ok())
        << names[i];
  }
  EXPECT_EQ(entries(folder()), (std::vector<std::string>{"CON.json", "NUL.json", "Spaced.json",
                                                         "a_b.json", "x_y_z.json", "日本.json"}));
  // Latest first; the stored names keep what the mapping replaced, spaces included.
  EXPECT_EQ(names_of(list_profiles(data_dir())),
            (std::vector<std::string>{"日本", "x.y:z", " Spaced ", "NUL", "CON", "a/b"}));

  // Deleting by stored name finds each mapped file, and deleting a name that was never saved still
  // succeeds.
  for (const std::string& name : names) EXPECT_TRUE(delete_profile(data_dir(), name).ok()) << name;
  EXPECT_TRUE(list_profiles(data_dir()).empty());
  EXPECT_TRUE(delete_profile(data_dir(), "never saved").ok());
}

// "a/b" and "a_b" both map to a_b.json, so the second save replaces the first and only "a_b" is
// listed.
TEST_F(SavedProfilesTest, NamesThatMapAlikeShareOneFile) {
  ASSERT_TRUE(save_profile(data_dir(), profile_named("a/b", "1")).ok());
  ASSERT_TRUE(save_profile(data_dir(), profile_named("a_b", "2")).ok());
  const std::vector<TweakProfile> listed = list_profiles(data_dir());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], profile_named("a_b", "2"));
}

// None of these entries is listed: an upper-case extension, an empty stem, another extension, a
// name that is not UTF-8, missing fields, a short array or a directory. Each one is skipped
// without error.
TEST_F(SavedProfilesTest, ListingSkipsForeignFilesAndSortsByCreationText) {
  ASSERT_TRUE(platform::create_directories(folder()).ok());
  const std::string valid = R"({"format":1,"name":"N","created_at":"1","tweaks":[]})";
  write_text(folder() / "upper.JSON", valid);
  write_text(folder() / ".json", valid);
  write_text(folder() / "notes.txt", valid);
  write_text(folder() / "latin1.json",
             "{\"format\":1,\"name\":\"\xE9\",\"created_at\":\"1\",\"tweaks\":[]}");
  write_text(folder() / "empty.json", "{}");
  write_text(folder() / "three.json", R"([1,"n","1"])");
  ASSERT_TRUE(platform::create_directories(folder() / "sub.json").ok());
  EXPECT_TRUE(list_profiles(data_dir()).empty());

  // Listing sorts by created_at as text, in descending order. "999" sorts above "1800000000"
  // because '9' > '1'. A format 7 file is still listed.
  write_text(folder() / "f7.json",
             R"({"format":7,"name":"seven","created_at":"1600000000","tweaks":[]})");
  write_text(folder() / "old.json",
             R"({"format":1,"name":"ten","created_at":"1700000000","tweaks":[]})");
  write_text(folder() / "new.json",
             R"({"format":1,"name":"later","created_at":"1800000000","tweaks":[]})");
  write_text(folder() / "short.json",
             R"({"format":1,"name":"999","created_at":"999","tweaks":[]})");
  EXPECT_EQ(names_of(list_profiles(data_dir())),
            (std::vector<std::string>{"999", "later", "ten", "seven"}));
}

// save_profile and write_profile_file both take the writer as a last argument.
// write_half_then_fail writes part of the text and then fails with a disk-full error.
TEST_F(SavedProfilesTest, AFailedWriteLeavesTheEarlierFileIntact) {
  ASSERT_TRUE(save_profile(data_dir(), profile_named("Work", "1", {"dark_mode"})).ok());
  const fs::path file = folder() / "Work.json";
  const std::string before = read_text(file);

  const Status saved = save_profile(data_dir(), profile_named("Work", "2", {"menu_show_delay"}),
                                    write_half_then_fail);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "There is not enough space on the disk. (os error 112)");
  // The earlier Work.json survives the failed save unchanged.
  EXPECT_EQ(read_text(file), before);

  const fs::path exported = data_dir() / "export.json";
  ASSERT_TRUE(write_profile_file(exported, profile_named("Work")).ok());
  const std::string exported_before = read_text(exported);
  EXPECT_FALSE(write_profile_file(exported, profile_named("Other"), write_half_then_fail).ok());
  EXPECT_EQ(read_text(exported), exported_before);

  // No temporary file stays behind.
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"Work.json"});
}

// A file of exactly kProfileFileSizeLimit bytes is read, and one byte more is refused with its own
// sentence.
TEST_F(SavedProfilesTest, ReadsProfileFilesUpToTheSizeLimit) {
  const std::string valid = R"({"format":1,"name":"n","created_at":"1","tweaks":["dark_mode"]})";
  const fs::path at_limit = data_dir() / "at_limit.json";
  write_text(at_limit, valid + std::string(kProfileFileSizeLimit - valid.size(), ' '));
  EXPECT_TRUE(read_profile_file(at_limit).ok());

  const fs::path over = data_dir() / "over.json";
  write_text(over, valid + std::string(kProfileFileSizeLimit - valid.size() + 1, ' '));
  EXPECT_EQ(read_profile_file(over).error(), "that file is too large to be a Zintrel profile");

  // A directory fails at the read step, not the open step, while a missing file fails at open.
  // Content that is not UTF-8 also fails as a read, and writing into a missing folder fails as a
  // write.
  EXPECT_TRUE(read_profile_file(data_dir()).error().starts_with("could not read the file: "));
  EXPECT_TRUE(read_profile_file(data_dir() / "missing.json")
                  .error()
                  .starts_with("could not open the file: "));
  const fs::path latin1 = data_dir() / "latin1.json";
  write_text(latin1, "{\"format\":1,\"name\":\"\xE9\",\"created_at\":\"1\",\"tweaks\":[]}");
  EXPECT_TRUE(read_profile_file(latin1).error().starts_with("could not read the file: "));
  EXPECT_TRUE(write_profile_file(data_dir() / "no" / "such.json", profile_named("n"))
                  .error()
                  .starts_with("could not write the file: "));
}

}  // namespace
}  // namespace zintrel
