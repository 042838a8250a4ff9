#include "window_host/gtk/web_view_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "common/text.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace zintrel::window_host::gtk {
namespace {

constexpr std::string_view kFileName = "web-view-fonts.conf";

struct FontconfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
  void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
  void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
  void operator()(FcChar8* text) const { FcStrFree(text); }
};
template <typename T>
using Owned = std::unique_ptr<T, FontconfigDeleter>;

const char* text_of(const FcChar8* text) { return reinterpret_cast<const char*>(text); }

// A family name as fontconfig compares family names: case folded, spaces left out.
std::string family_key(std::string_view family) {
  const std::string name(family);
  const Owned<FcChar8> folded(FcStrDowncase(reinterpret_cast<const FcChar8*>(name.c_str())));
  std::string key = folded ? text_of(folded.get()) : name;
  std::erase(key, ' ');
  return key;
}

// Every family name of every installed face, as family_key gives it.
std::set<std::string> installed_family_keys(FcConfig* config) {
  std::set<std::string> keys;
  const Owned<FcPattern> any(FcPatternCreate());
  const Owned<FcObjectSet> families(FcObjectSetBuild(FC_FAMILY, nullptr));
  const Owned<FcFontSet> fonts(FcFontList(config, any.get(), families.get()));
  if (!fonts) return keys;
  for (int font = 0; font < fonts->nfont; ++font) {
    FcChar8* family = nullptr;
    for (int id = 0;
         FcPatternGetString(fonts->fonts[font], FC_FAMILY, id, &family) == FcResultMatch; ++id) {
      keys.insert(family_key(text_of(family)));
    }
  }
  return keys;
}

// Control characters have no place in the configuration's XML; such a name stays in.
bool is_plain_text(std::string_view name) {
  return !name.empty() && is_valid_utf8(name) && std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

}  // namespace

Result<std::vector<std::string>> unused_fallback_families(
    std::span<const std::string_view> requests) {
  // A configuration of our own: the toolkit's is fontconfig's current one, which the toolkit
  // may be using on the main thread meanwhile.
  const Owned<FcConfig> config(FcInitLoadConfigAndFonts());
  if (!config) return Fail(std::string("fontconfig could not load its configuration"));
  const std::set<std::string> installed = installed_family_keys(config.get());

  // Every request's family names in order, each with its key and whether it is bound weakly.
  struct Named {
    std::string name;
    std::string key;
    bool weak;
  };
  std::vector<std::vector<Named>> lists;
  // A name bound strongly anywhere stays: the web view accepts a match whose family is one of
  // the names up to a request's last strong one, so leaving that one out could shorten the
  // names it accepts.
  std::set<std::string> kept;
  for (std::string_view request : requests) {
    kept.insert(family_key(request));
    const std::string family(request);
    const Owned<FcPattern> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    auto& names = lists.emplace_back();
    FcValue value;
    FcValueBinding binding;
    for (int id = 0;
         FcPatternGetWithBinding(pattern.get(), FC_FAMILY, id, &value, &binding) == FcResultMatch;
         ++id) {
      if (value.type != FcTypeString) continue;
      const Named& named = names.emplace_back(
          Named{text_of(value.u.s), family_key(text_of(value.u.s)), binding == FcValueBindingWeak});
      if (!named.weak) kept.insert(named.key);
    }
  }
  // In the order the lists name them: each rule then finds its name near the front of what the
  // rules before it left, so running them stays cheap.
  std::vector<std::string> unused;
  std::map<std::string, int> given;
  for (const auto& names : lists) {
    std::map<std::string, int> seen;
    for (const auto& [name, key, weak] : names) {
      if (!weak || installed.contains(key) || kept.contains(key)) continue;
      if (++seen[name] > given[name]) {
        unused.push_back(name);
        ++given[name];
      }
    }
  }
  return unused;
}

std::string web_view_font_configuration(std::span<const std::string> left_out) {
  // The system's file first, unchanged: a name without a folder is looked up where fontconfig
  // looks for its default file. The rules then only rename a match already made, and remove
  // names no face answers to, so no request for any other family changes.
  std::string text =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n"
      "  <include>fonts.conf</include>\n";
  for (std::string_view family : kListedFontFamilies) {
    const std::string name(family);
    text +=
        "  <match target=\"font\">\n"
        "    <test target=\"pattern\" qual=\"first\" name=\"family\" compare=\"eq\"><string>" +
        name +
        "</string></test>\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>" +
        name +
        "</string></test>\n"
        "    <edit name=\"family\" mode=\"prepend\"><string>" +
        name +
        "</string></edit>\n"
        "  </match>\n";
  }
  // The first test marks the name the edit removes; the second keeps a request's own first
  // family, so that a request for a family no face has still finds none.
  for (const std::string& name : left_out) {
    if (!is_plain_text(name)) continue;
    const std::string escaped = escape_xml(name);
    text +=
        "  <match target=\"pattern\">\n"
        "    <test qual=\"any\" name=\"family\" compare=\"eq\"><string>" +
        escaped +
        "</string></test>\n"
        "    <test qual=\"first\" name=\"family\" compare=\"not_eq\"><string>" +
        escaped +
        "</string></test>\n"
        "    <edit name=\"family\" mode=\"delete\"/>\n"
        "  </match>\n";
  }
  text += "</fontconfig>\n";
  return text;
}

namespace {

Result<std::filesystem::path> write_web_view_font_configuration(
    const std::filesystem::path& folder, std::span<const std::string> left_out) {
  const std::string text = web_view_font_configuration(left_out);
  const std::filesystem::path file = folder / kFileName;
  auto held = platform::read_file(file, /*follow_links=*/false);
  if (!held.ok() || *held != text) {
    if (auto made = platform::create_directories(folder); !made.ok()) {
      return Fail("could not create " + path_to_utf8(folder) + ": " + made.error().text());
    }
    if (auto written = platform::replace_file_contents(file, text); !written.ok()) {
      return Fail("could not write " + path_to_utf8(file) + ": " + written.error().text());
    }
  }
  return file;
}

}  // namespace

WebViewFontSetup::WebViewFontSetup() {
  if (std::getenv("FONTCONFIG_FILE") != nullptr) return;
  // Deferred as well: where no thread can be started, apply() does the lookup itself.
  unused_ = std::async(std::launch::async | std::launch::deferred,
                       [] { return unused_fallback_families(kRequestedFontFamilies); });
}

Status WebViewFontSetup::apply(const std::filesystem::path& folder) {
  if (!unused_.valid()) return {};
  // Without the list the configuration still renames; the lookups are only slower.
  const auto unused = unused_.get();
  auto file = write_web_view_font_configuration(
      folder, unused.ok() ? std::span<const std::string>(*unused) : std::span<const std::string>());
  if (!file.ok()) return Fail(file.error());
  platform::set_env("FONTCONFIG_FILE", path_to_utf8(*file));
  return {};
}

GAppLaunchContext* user_launch_context(const std::filesystem::path& folder) {
  GAppLaunchContext* context = g_app_launch_context_new();
  const char* set = std::getenv("FONTCONFIG_FILE");
  if (set != nullptr && std::string_view(set) == path_to_utf8(folder / kFileName)) {
    g_app_launch_context_unsetenv(context, "FONTCONFIG_FILE");
  }
  return context;
}

}  // namespace zintrel::window_host::gtk
