#include "window_host/gtk/web_view_fonts.h"

#include <cstdlib>

#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace zintrel::window_host::gtk {
namespace {

constexpr std::string_view kFileName = "web-view-fonts.conf";

}  // namespace

std::string web_view_font_configuration() {
  // The system's file first, unchanged: a name without a folder is looked up where fontconfig
  // looks for its default file. The rules then only rename a match already made, so no request
  // for any other family changes.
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
  text += "</fontconfig>\n";
  return text;
}

Status use_web_view_font_configuration(const std::filesystem::path& folder) {
  if (std::getenv("FONTCONFIG_FILE") != nullptr) return {};
  const std::filesystem::path file = folder / kFileName;
  const std::string text = web_view_font_configuration();
  auto held = platform::read_file(file, /*follow_links=*/false);
  if (!held.ok() || *held != text) {
    if (auto made = platform::create_directories(folder); !made.ok()) {
      return Fail("could not create " + path_to_utf8(folder) + ": " + made.error().text());
    }
    if (auto written = platform::replace_file_contents(file, text); !written.ok()) {
      return Fail("could not write " + path_to_utf8(file) + ": " + written.error().text());
    }
  }
  platform::set_env("FONTCONFIG_FILE", path_to_utf8(file));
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
