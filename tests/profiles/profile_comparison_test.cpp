// The comparison of two saved profiles and its guarded reader, which refuses links, junctions,
// files outside the folder and oversized or foreign files with fixed sentences.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "catalog/tweak_catalog.h"
#include "profiles/profile_comparison.h"
#include "profiles/profile_files.h"
#include "profiles/saved_profiles.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_text;

// These are fixed sentences that the guarded reader returns; the tests compare them exactly.
constexpr char kUnavailableFolder[] =
    "The saved profiles folder is unavailable. Save both profiles first.";
constexpr char kNotRegularFolder[] = "The saved profiles folder must be a regular local folder.";
constexpr char kNotRegularFile[] = "A selected profile is not a regular saved profile file.";
constexpr char kNameMismatch[] =
    "The selected profile name no longer matches its saved file. Refresh the profile list.";

// Profiles live under a "data" folder inside a per-test temporary directory. outside() is a
// sibling path used as the target of links that lead out of the profiles folder.
class ComparisonTest : public ::testing::Test {
 protected:
  void save(const std::string& name, std::vector<std::string> tweaks) {
    ASSERT_TRUE(save_profile(data_dir(), {1, name, "1", std::move(tweaks)}).ok()) << name;
  }
  // The comparison uses the catalogue built from describe_tweak_catalog({}), so only ids in that
  // catalogue count as known.
  Result<ProfileComparison> compare(std::string left, std::string right) {
    return compare_saved_profiles(data_dir(), {std::move(left), std::move(right)}, catalogue_);
  }
  // One guarded read is turned into a string: "<read>" on success, otherwise the refusal sentence.
  // This lets each case be checked with a single EXPECT_EQ.
  std::string refusal(const std::string& name) {
    Result<TweakProfile> read = read_saved_profile_for_comparison(data_dir(), name);
    return read.ok() ? "<read>" : read.error();
  }
  fs::path data_dir() const { return dir_.path() / "data"; }
  fs::path folder() const { return profiles_folder(data_dir()); }
  fs::path outside() const { return dir_.path() / "outside"; }

  // Links need a privilege Windows does not give every account; say so instead of failing.
  static bool made(const std::error_code& error) {
    // When link creation fails, a skip line is printed and false is returned. The test then
    // returns early and passes without its assertions.
    if (error) std::cout << "[  SKIPPED ] cannot create links here: " << error.message() << "\n";
    return !error;
  }

 private:
  TempDir dir_;
  std::vector<TweakDescriptor> catalogue_ = describe_tweak_catalog({});
};

TEST_F(ComparisonTest, ComparesKnownIdsAsSetsInByteOrder) {
  // Duplicates collapse, and ids match case-sensitively, so "Dark_mode" is unknown. The lists are
  // sorted by bytes. The left side drops "Dark_mode" and the right side drops "not_a_tweak",
  // giving the two trailing 1s.
  save("Left",
       {"dark_mode", "dark_mode", "Dark_mode", "menu_show_delay", "cpu_energy_performance"});
  save("Right", {"menu_show_delay", "disable_copilot", "not_a_tweak"});
  const Result<ProfileComparison> compared = compare("Left", "Right");
  ASSERT_TRUE(compared.ok()) << compared.error();
  EXPECT_EQ(*compared, (ProfileComparison{"Left",
                                          "Right",
                                          {"menu_show_delay"},
                                          {"cpu_energy_performance", "dark_mode"},
                                          {"disable_copilot"},
                                          1,
                                          1}));

  save("Empty A", {});
  save("Empty B", {});
  // Two empty profiles give a comparison that holds only the names, with every other field at its
  // default.
  EXPECT_EQ(compare("Empty A", "Empty B").value(), (ProfileComparison{"Empty A", "Empty B"}));
}

TEST_F(ComparisonTest, RefusesBadRequestsBeforeReadingFiles) {
  // Identical names are refused before any disk access. With nothing saved yet, the folder itself
  // is missing.
  EXPECT_EQ(compare("Same", "Same").error(), "Choose two different saved profiles to compare.");
  EXPECT_EQ(compare("A", "B").error(), kUnavailableFolder);  // nothing saved yet
  save("Work", {});
  // A name over 1024 bytes, or one that is blank once trimmed, is invalid. Exactly 1024 bytes
  // passes that check and then fails only because no such file exists.
  EXPECT_EQ(refusal(std::string(1025, 'a')), "Choose a valid saved profile.");
  EXPECT_EQ(refusal(" \t "), "Choose a valid saved profile.");
  EXPECT_EQ(refusal(std::string(1024, 'a')),
            "A selected saved profile is unavailable. Refresh the profile list.");
  // The spaced request maps to Work's file but is not its stored name.
  EXPECT_EQ(compare("Work", " Work ").error(), kNameMismatch);
}

TEST_F(ComparisonTest, RefusesFilesThatAreNotPlainCurrentProfiles) {
  save("Seed", {});
  const auto put = [&](const std::string& file_name, const std::string& text) {
    write_text(folder() / file_name, text);
  };
  std::string many;
  // This builds 4096 comma-separated "dark_mode" entries. Exactly 4096 is accepted and one more is
  // refused.
  for (int i = 0; i < 4096; ++i) many += std::string(i ? "," : "") + "\"dark_mode\"";
  put("Max.json", R"({"format":1,"name":"Max","created_at":"1","tweaks":[)" + many + "]}");
  put("TooMany.json",
      R"({"format":1,"name":"TooMany","created_at":"1","tweaks":[)" + many + R"(,"x"]})");
  put("Old.json", R"({"format":0,"name":"Old","created_at":"1","tweaks":[]})");
  put("Foreign.json", R"({"name":"Foreign"})");
  const std::string fits = R"({"format":1,"name":"Fits","created_at":"1","tweaks":[]})";
  // Newline padding brings the file to exactly kProfileFileSizeLimit bytes, and that file reads.
  // One byte more gets the size-limit sentence.
  put("Fits.json", fits + std::string(kProfileFileSizeLimit - fits.size(), '\n'));
  put("Huge.json", fits + std::string(kProfileFileSizeLimit - fits.size() + 1, '\n'));
  // A directory with a .json name is refused as not a regular file.
  ASSERT_TRUE(fs::create_directory(folder() / "Dir.json"));

  EXPECT_EQ(refusal("Max"), "<read>");
  EXPECT_EQ(refusal("TooMany"), "A selected profile contains too many tweak entries.");
  EXPECT_EQ(refusal("Old"),
            "A selected profile uses an unsupported format. Save it again with this version of "
            "Zintrel.");
  EXPECT_EQ(refusal("Foreign"), "A selected file is not a valid Zintrel profile.");
  EXPECT_EQ(refusal("Fits"), "<read>");
  EXPECT_EQ(refusal("Huge"), "A selected profile is invalid or exceeds the 256 KB size limit.");
  EXPECT_EQ(refusal("Dir"), kNotRegularFile);
}

TEST_F(ComparisonTest, RefusesAFolderLink) {
  save("A", {});
  save("B", {});
  // The real folder is moved away and a directory symlink is put in its place. The profiles are
  // then reachable only through the link, and the whole folder is refused.
  fs::rename(folder(), outside());
  std::error_code error;
  fs::create_directory_symlink(outside(), folder(), error);
  if (!made(error)) return;
  EXPECT_EQ(compare("A", "B").error(), kNotRegularFolder);
}

TEST_F(ComparisonTest, RefusesAProfileFileLink) {
  save("A", {});
  save("B", {});
  fs::create_directories(outside());
  // Only B's file becomes a link; A stays a regular file.
  fs::rename(folder() / "B.json", outside() / "B.json");
  std::error_code error;
  fs::create_symlink(outside() / "B.json", folder() / "B.json", error);
  if (!made(error)) return;
  EXPECT_EQ(compare("A", "B").error(), kNotRegularFile);
  // The left one is read first, so its refusal wins.
  EXPECT_EQ(compare("B", "missing").error(), kNotRegularFile);
}

}  // namespace
}  // namespace zintrel
