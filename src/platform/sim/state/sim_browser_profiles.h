// The simulated user's web browser profiles, as plain files of the user's folders: a Chromium
// browser's default profile under the local application data and a Firefox profile listed in the
// roaming application data's profiles.ini, each with cache files and a cookie database of its
// browser's layout, written through SQLite.
//
//   Users/<user>/AppData/Local/Google/Chrome/User Data/Default/
//     Cache/Cache_Data/data_0, Code Cache/js/index, Network/Cookies
//   Users/<user>/AppData/Roaming/Mozilla/Firefox/
//     profiles.ini (its install section names Profiles/sim0001.default-release)
//     Profiles/sim0001.default-release/cache2/entries/0001, .../cookies.sqlite
#pragma once

#include <filesystem>

#include "common/result.h"

namespace zintrel::platform::sim {

// Writes the files above into the profile folder `profile`.
[[nodiscard]] Status seed_browser_profiles(const std::filesystem::path& profile);

}  // namespace zintrel::platform::sim
