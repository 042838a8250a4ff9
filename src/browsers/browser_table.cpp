#include "browsers/browser_table.h"

#include <array>
#include <string>

#include "common/text.h"
#include "platform/process.h"

namespace zintrel {
namespace {

constexpr std::array<BrowserInfo, 7> kBrowsers{{
    {"chrome", "Google Chrome", "chrome.exe"},
    {"edge", "Microsoft Edge", "msedge.exe"},
    {"brave", "Brave", "brave.exe"},
    {"vivaldi", "Vivaldi", "vivaldi.exe"},
    {"opera", "Opera", "opera.exe"},
    {"opera_gx", "Opera GX", "opera.exe"},
    {"firefox", "Mozilla Firefox", "firefox.exe"},
}};

}  // namespace

std::span<const BrowserInfo> known_browsers() { return kBrowsers; }

std::optional<BrowserInfo> find_browser(std::string_view id) {
  for (const BrowserInfo& browser : kBrowsers) {
    if (browser.id == id) return browser;
  }
  return std::nullopt;
}

bool is_process_running(std::string_view executable) {
  for (const std::string& name : platform::running_process_image_names()) {
    if (equals_ignoring_ascii_case(name, executable)) return true;
  }
  return false;
}

}  // namespace zintrel
