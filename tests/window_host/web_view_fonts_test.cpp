#include "window_host/gtk/web_view_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zintrel::window_host::gtk {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

// What a request for `family` gives, taken as the web view takes it: the families of the
// request once configured (the first in `configured`), the first family and the file of the
// match, and the files of the faces the fallback for a character would try, in order.
struct Lookup {
  std::string configured;
  std::vector<std::string> families;
  std::string matched;
  std::string file;
  std::vector<std::string> fallback;
};

std::string first_string(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch
             ? reinterpret_cast<const char*>(value)
             : "";
}

std::optional<Lookup> look_up(FcConfig* config, const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  Lookup lookup{first_string(pattern, FC_FAMILY), {}, "", "", {}};
  FcChar8* name = nullptr;
  for (int id = 0; FcPatternGetString(pattern, FC_FAMILY, id, &name) == FcResultMatch; ++id) {
    lookup.families.emplace_back(reinterpret_cast<const char*>(name));
  }
  FcResult result;
  if (FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
    for (int font = 0; font < sorted->nfont; ++font) {
      lookup.fallback.push_back(first_string(sorted->fonts[font], FC_FILE));
    }
    FcFontSetDestroy(sorted);
  }
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  lookup.matched = first_string(match, FC_FAMILY);
  lookup.file = first_string(match, FC_FILE);
  FcPatternDestroy(match);
  return lookup;
}

// The configuration in `file`, or without one the system's default, with its fonts.
Config load(const std::optional<std::string>& file) {
  const auto* name = reinterpret_cast<const FcChar8*>(file ? file->c_str() : nullptr);
  std::unique_ptr<FcChar8, decltype(&FcStrFree)> found(FcConfigFilename(name), &FcStrFree);
  Config config(FcConfigCreate());
  if (!found || !FcConfigParseAndLoad(config.get(), found.get(), FcTrue) ||
      !FcConfigBuildFonts(config.get())) {
    return nullptr;
  }
  return config;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The configuration as the program writes it on this machine.
std::string configuration_here() {
  const auto unused = unused_fallback_families(kRequestedFontFamilies);
  EXPECT_TRUE(unused.ok()) << unused.error();
  return web_view_font_configuration(unused.ok() ? *unused : std::vector<std::string>());
}

TEST(WebViewFonts, EachListedFamilyTheMachineLacksIsItsSansSerifFaceByName) {
  TempDir folder;
  ScopedEnv unset("FONTCONFIG_FILE", std::nullopt);
  const std::string file = (folder / "web-view-fonts.conf").string();
  const auto unused = unused_fallback_families(kRequestedFontFamilies);
  ASSERT_TRUE(unused.ok()) << unused.error();
  testing::write_text(file, web_view_font_configuration(*unused));
  Config system = load(std::nullopt);
  Config ours = load(file);
  ASSERT_TRUE(system && ours);
  const auto sans_serif = look_up(system.get(), "sans-serif");
  if (!sans_serif) GTEST_SKIP() << "this machine has no font at all";

  for (std::string_view listed : kListedFontFamilies) {
    const std::string family(listed);
    const auto before = look_up(system.get(), family);
    const auto after = look_up(ours.get(), family);
    ASSERT_TRUE(before && after) << family;
    // The web view takes a match only when its family is the one the request names.
    EXPECT_EQ(after->configured, family);
    EXPECT_EQ(after->matched, family);
    // A face the machine has by that name stays the face; otherwise the list's end.
    EXPECT_EQ(after->file, before->matched == family ? before->file : sans_serif->file) << family;
  }
  // Every other request is answered as the system's own configuration answers it, down to
  // the order in which a character's fallback tries the faces.
  for (const char* family : {"sans-serif", "serif", "monospace", "system-ui", "DejaVu Sans",
                             "Arial", "Inter Variable", "Segoe UI Symbol", "No Such Family"}) {
    const auto before = look_up(system.get(), family);
    const auto after = look_up(ours.get(), family);
    ASSERT_EQ(before.has_value(), after.has_value()) << family;
    if (!before) continue;
    EXPECT_EQ(after->configured, before->configured) << family;
    EXPECT_EQ(after->matched, before->matched) << family;
    EXPECT_EQ(after->file, before->file) << family;
    EXPECT_EQ(after->fallback, before->fallback) << family;
  }
  // What the web view asks for names none of them after its own family.
  for (std::string_view requested : kRequestedFontFamilies) {
    const auto after = look_up(ours.get(), std::string(requested));
    ASSERT_TRUE(after) << requested;
    const std::vector<std::string> rest(after->families.begin() + 1, after->families.end());
    for (const std::string& name : *unused) EXPECT_FALSE(contains(rest, name)) << name;
  }
}

// A machine of the test's own: one face, and a configuration that names families around it.
class FallbackFamilies : public ::testing::Test {
 protected:
  void SetUp() override {
    Config system = load(std::nullopt);
    const auto sans_serif = system ? look_up(system.get(), "sans-serif") : std::nullopt;
    if (!sans_serif || sans_serif->file.empty()) GTEST_SKIP() << "this machine has no font";
    face_ = sans_serif->matched;
    std::filesystem::create_directories(folder_ / "fonts");
    std::filesystem::copy_file(sans_serif->file, folder_ / "fonts" / "face.ttf");
    // Every request ends at sans-serif, before which the weak names come; "Inter" has a
    // strong alias of its own.
    testing::write_text(
        folder_ / "fonts.conf",
        "<?xml version=\"1.0\"?>\n<fontconfig>\n"
        "<dir>" +
            (folder_ / "fonts").string() +
            "</dir>\n"
            "<cachedir>" +
            (folder_ / "cache").string() +
            "</cachedir>\n"
            "<match target=\"pattern\"><test qual=\"all\" name=\"family\" compare=\"not_eq\">"
            "<string>sans-serif</string></test><edit name=\"family\" mode=\"append_last\">"
            "<string>sans-serif</string></edit></match>\n"
            "<alias><family>sans-serif</family><prefer><family>Absent &amp; Weak</family>"
            "<family>" +
            face_upper_spaced() + "</family><family>" + face_ +
            "</family></prefer>"
            "</alias>\n"
            "<alias binding=\"strong\"><family>Inter</family><prefer><family>Absent Strong</family>"
            "</prefer></alias>\n</fontconfig>\n");
    path_.emplace("FONTCONFIG_PATH", folder_.path().string());
  }

  // The face's family as another configuration might spell it: upper case, a space doubled.
  std::string face_upper_spaced() const {
    std::string name;
    for (char c : face_) {
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (c == ' ') name += ' ';
    }
    return name;
  }

  TempDir folder_;
  ScopedEnv unset_{"FONTCONFIG_FILE", std::nullopt};
  std::optional<ScopedEnv> path_;  // fontconfig's default file is then the one above
  std::string face_;
};

TEST_F(FallbackFamilies, OnlyWeakNamesNoFaceAnswersToAreLeftOut) {
  // Not the face under another spelling, not the strong alias, not a request.
  const auto unused = unused_fallback_families(kRequestedFontFamilies);
  ASSERT_TRUE(unused.ok()) << unused.error();
  EXPECT_EQ(*unused, std::vector<std::string>{"Absent & Weak"});

  const std::string file = (folder_ / "web-view-fonts.conf").string();
  testing::write_text(file, web_view_font_configuration(*unused));
  Config system = load(std::nullopt);
  Config ours = load(file);
  ASSERT_TRUE(system && ours);
  for (const char* family : {"Inter", "serif", "sans-serif", "Absent & Weak"}) {
    const auto before = look_up(system.get(), family);
    const auto after = look_up(ours.get(), family);
    ASSERT_TRUE(before && after) << family;
    ASSERT_TRUE(contains(before->families, "Absent & Weak")) << family;
    // Gone from the rest of every list; a list it begins keeps it, as a request keeps its own
    // family ("sans-serif" is preferred first by the configuration above).
    EXPECT_EQ(contains(after->families, "Absent & Weak"), before->configured == "Absent & Weak")
        << family;
    EXPECT_EQ(after->configured, before->configured) << family;
    EXPECT_TRUE(contains(after->families, face_upper_spaced())) << family;
    EXPECT_EQ(after->file, before->file) << family;
    EXPECT_EQ(after->fallback, before->fallback) << family;
  }
  EXPECT_TRUE(contains(look_up(ours.get(), "Inter")->families, "Absent Strong"));
}

TEST_F(FallbackFamilies, ANameEveryListNamesTwiceIsLeftOutTwice) {
  std::string conf = testing::read_text(folder_ / "fonts.conf");
  conf.insert(conf.rfind("</fontconfig>"),
              "<match target=\"pattern\"><edit name=\"family\" mode=\"append\">"
              "<string>Absent &amp; Weak</string></edit></match>\n");
  testing::write_text(folder_ / "fonts.conf", conf);
  const auto unused = unused_fallback_families(kRequestedFontFamilies);
  ASSERT_TRUE(unused.ok()) << unused.error();
  EXPECT_EQ(*unused, (std::vector<std::string>{"Absent & Weak", "Absent & Weak"}));

  const std::string file = (folder_ / "web-view-fonts.conf").string();
  testing::write_text(file, web_view_font_configuration(*unused));
  Config ours = load(file);
  ASSERT_TRUE(ours);
  EXPECT_FALSE(contains(look_up(ours.get(), "Inter")->families, "Absent & Weak"));
}

TEST(WebViewFonts, ANameThatIsNotPlainTextStaysIn) {
  const std::string text = web_view_font_configuration(
      std::vector<std::string>{"Tab\tName", std::string("Bad \xff"), "Absent & Weak"});
  EXPECT_EQ(text.find("Tab"), std::string::npos);
  EXPECT_EQ(text.find("Bad"), std::string::npos);
  EXPECT_NE(text.find("<string>Absent &amp; Weak</string>"), std::string::npos);
}

ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

TEST(WebViewFonts, TheFileIsWrittenWhenItDiffersAndTheEnvironmentPointsAtIt) {
  TempDir folder;
  ScopedEnv unset("FONTCONFIG_FILE", std::nullopt);
  const auto webview = folder / "data" / "webview";
  const auto file = webview / "web-view-fonts.conf";
  const std::string expected = configuration_here();  // before the variable points at it

  ASSERT_TRUE(WebViewFontSetup().apply(webview).ok());
  EXPECT_EQ(testing::read_text(file), expected);
  ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr);
  EXPECT_EQ(std::string(std::getenv("FONTCONFIG_FILE")), file.string());

  // At the next start the same text is left as it is; another one (an older program's) is
  // replaced.
  const auto next_start = [&] {
    ScopedEnv fresh("FONTCONFIG_FILE", std::nullopt);
    return WebViewFontSetup().apply(webview);
  };
  const ino_t first = inode_of(file);
  ASSERT_TRUE(next_start().ok());
  EXPECT_EQ(inode_of(file), first);
  testing::write_text(file, "<fontconfig/>\n");
  ASSERT_TRUE(next_start().ok());
  EXPECT_EQ(testing::read_text(file), expected);
}

TEST(WebViewFonts, AConfigurationTheUserChoseIsKept) {
  TempDir folder;
  ScopedEnv chosen("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
  ASSERT_TRUE(WebViewFontSetup().apply(folder.path()).ok());
  EXPECT_EQ(std::string(std::getenv("FONTCONFIG_FILE")), "/etc/fonts/fonts.conf");
  EXPECT_FALSE(std::filesystem::exists(folder / "web-view-fonts.conf"));
}

TEST(WebViewFonts, AFileThatCannotBeWrittenLeavesTheEnvironmentAlone) {
  TempDir folder;
  ScopedEnv unset("FONTCONFIG_FILE", std::nullopt);
  testing::write_text(folder / "taken", "a file where the folder would be");
  const auto written = WebViewFontSetup().apply(folder / "taken" / "webview");
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().find("could not create"), std::string::npos) << written.error();
  EXPECT_EQ(std::getenv("FONTCONFIG_FILE"), nullptr);
}

// The environment a launch context passes on, the context released.
std::vector<std::string> environment_of(GAppLaunchContext* context) {
  gchar** entries = g_app_launch_context_get_environment(context);
  std::vector<std::string> environment(entries, entries + g_strv_length(entries));
  g_strfreev(entries);
  g_object_unref(context);
  return environment;
}

TEST(WebViewFonts, ProgramsOpenedForTheUserRunWithoutTheWebViewsConfiguration) {
  TempDir folder;
  ScopedEnv unset("FONTCONFIG_FILE", std::nullopt);
  const std::vector<std::string> before = environment_of(g_app_launch_context_new());
  ASSERT_TRUE(WebViewFontSetup().apply(folder.path()).ok());
  EXPECT_EQ(environment_of(user_launch_context(folder.path())), before);

  // A configuration of the user's own is theirs to pass on.
  ScopedEnv chosen("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
  const auto passed = environment_of(user_launch_context(folder.path()));
  EXPECT_NE(std::find(passed.begin(), passed.end(), "FONTCONFIG_FILE=/etc/fonts/fonts.conf"),
            passed.end());
}

}  // namespace
}  // namespace zintrel::window_host::gtk
