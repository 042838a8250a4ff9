#include "platform/sim/state/sim_browser_profiles.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;

Status seed_browser_profiles(const fs::path& profile) {
  const fs::path chrome =
      profile / "AppData" / "Local" / "Google" / "Chrome" / "User Data" / "Default";
  const fs::path firefox = profile / "AppData" / "Roaming" / "Mozilla" / "Firefox";
  const fs::path firefox_profile = firefox / "Profiles" / "sim0001.default-release";
  const std::vector<std::pair<fs::path, std::string>> files = {
      {chrome / "Cache" / "Cache_Data" / "data_0", std::string(48 * 1024, 'c')},
      {chrome / "Code Cache" / "js" / "index", std::string(8 * 1024, 'j')},
      {chrome / "Network" / "Cookies", std::string(20 * 1024, 'k')},
      {firefox / "profiles.ini",
       "[Install308046B0AF4A39CB]\r\nDefault=Profiles/sim0001.default-release\r\nLocked=1\r\n"
       "\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\n"
       "Path=Profiles/sim0001.default-release\r\nDefault=1\r\n"},
      {firefox_profile / "cache2" / "entries" / "0001", std::string(32 * 1024, 'f')},
      {firefox_profile / "cookies.sqlite", std::string(12 * 1024, 'k')},
  };
  for (const auto& [path, contents] : files) {
    if (auto made = platform::create_directories(path.parent_path()); !made.ok()) {
      return Fail(made.error().text());
    }
    if (auto written = platform::write_file(path, contents); !written.ok()) {
      return Fail(written.error().text());
    }
  }
  return Ok();
}

}  // namespace zintrel::platform::sim
