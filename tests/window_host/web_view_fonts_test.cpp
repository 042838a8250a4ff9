#include "window_host/gtk/web_view_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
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

// What a request for `family` gives, taken as the web view takes it: the first family of the
// request once configured, and the first family and the file of the match.
struct Lookup {
  std::string configured;
  std::string matched;
  std::string file;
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
  Lookup lookup{first_string(pattern, FC_FAMILY), "", ""};
  FcResult result;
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

TEST(WebViewFonts, EachListedFamilyTheMachineLacksIsItsSansSerifFaceByName) {
  TempDir folder;
  ScopedEnv unset("FONTCONFIG_FILE", std::nullopt);
  const std::string file = (folder / "web-view-fonts.conf").string();
  testing::write_text(file, web_view_font_configuration());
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
  // Every other request is answered as the system's own configuration answers it.
  for (const char* family : {"sans-serif", "serif", "monospace", "DejaVu Sans", "Arial",
                             "Inter Variable", "Segoe UI Symbol", "No Such Family"}) {
    const auto before = look_up(system.get(), family);
    const auto after = look_up(ours.get(), family);
    ASSERT_EQ(before.has_value(), after.has_value()) << family;
    if (!before) continue;
    EXPECT_EQ(after->configured, before->configured) << family;
    EXPECT_EQ(after->matched, before->matched) << family;
    EXPECT_EQ(after->file, before->file) << family;
  }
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

  ASSERT_TRUE(use_web_view_font_configuration(webview).ok());
  EXPECT_EQ(testing::read_text(file), web_view_font_configuration());
  ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr);
  EXPECT_EQ(std::string(std::getenv("FONTCONFIG_FILE")), file.string());

  // At the next start the same text is left as it is; another one (an older program's) is
  // replaced.
  const auto next_start = [&] {
    ScopedEnv fresh("FONTCONFIG_FILE", std::nullopt);
    return use_web_view_font_configuration(webview);
  };
  const ino_t first = inode_of(file);
  ASSERT_TRUE(next_start().ok());
  EXPECT_EQ(inode_of(file), first);
  testing::write_text(file, "<fontconfig/>\n");
  ASSERT_TRUE(next_start().ok());
  EXPECT_EQ(testing::read_text(file), web_view_font_configuration());
}

TEST(WebViewFonts, AConfigurationTheUserChoseIsKept) {
  TempDir folder;
  ScopedEnv chosen("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
  ASSERT_TRUE(use_web_view_font_configuration(folder.path()).ok());
  EXPECT_EQ(std::string(std::getenv("FONTCONFIG_FILE")), "/etc/fonts/fonts.conf");
  EXPECT_FALSE(std::filesystem::exists(folder / "web-view-fonts.conf"));
}

TEST(WebViewFonts, AFileThatCannotBeWrittenLeavesTheEnvironmentAlone) {
  TempDir folder;
  ScopedEnv unset("FONTCONFIG_FILE", std::nullopt);
  testing::write_text(folder / "taken", "a file where the folder would be");
  const auto written = use_web_view_font_configuration(folder / "taken" / "webview");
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
  ASSERT_TRUE(use_web_view_font_configuration(folder.path()).ok());
  EXPECT_EQ(environment_of(user_launch_context(folder.path())), before);

  // A configuration of the user's own is theirs to pass on.
  ScopedEnv chosen("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
  const auto passed = environment_of(user_launch_context(folder.path()));
  EXPECT_NE(std::find(passed.begin(), passed.end(), "FONTCONFIG_FILE=/etc/fonts/fonts.conf"),
            passed.end());
}

}  // namespace
}  // namespace zintrel::window_host::gtk
