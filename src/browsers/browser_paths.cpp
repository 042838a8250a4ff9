#include "browsers/browser_paths.h"

#include <string>

#include "common/text.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// A folder variable as a path. An empty or relative value would aim at the working folder, so it
// counts as unset.
std::optional<fs::path> folder_variable(const char* name) {
  const std::optional<std::string> value = platform::get_env(name);
  if (!value) return std::nullopt;
  fs::path folder = path_from_utf8(*value);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

BrowserPaths profile_layout(const fs::path& cookies, const fs::path& cache) {
  return {{cache / "Cache", cache / "Cache2" / "entries", cache / "Code Cache"},
          {cookies / "Network" / "Cookies", cookies / "Cookies"}};
}

// The user-data folder of a Chromium browser, below LOCALAPPDATA.
std::optional<fs::path> chromium_user_data(std::string_view id) {
  if (id == "chrome") return fs::path("Google") / "Chrome" / "User Data";
  if (id == "edge") return fs::path("Microsoft") / "Edge" / "User Data";
  if (id == "brave") return fs::path("BraveSoftware") / "Brave-Browser" / "User Data";
  if (id == "vivaldi") return fs::path("Vivaldi") / "User Data";
  return std::nullopt;
}

bool is_folder(const fs::path& path) {
  auto info = platform::entry_info(path, /*follow_links=*/true);
  return info.ok() && info->is_directory;
}

// What "profiles.ini" chooses: its install default, else the first marked profile's path.
std::optional<std::string> chosen_profile_value(std::string_view text) {
  struct Section {
    bool install = false;
    std::optional<std::string> path;
    bool marked = false;
  };
  std::optional<std::string> install_default;
  std::optional<std::string> marked_path;
  Section open;  // lines before the first header belong to a profile section without one
  const auto close = [&] {
    if (open.marked && open.path && !marked_path) marked_path = open.path;
  };
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = trim_ascii_whitespace(
        text.substr(start, end == std::string_view::npos ? end : end - start));
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (line.starts_with('[')) {
      close();
      open = Section{line.starts_with("[Install")};
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "Path") {
      open.path = std::string(value);
    } else if (key == "Default" && open.install) {
      install_default = std::string(value);
    } else if (key == "Default" && value == "1") {
      open.marked = true;
    }
  }
  close();
  return install_default ? install_default : marked_path;
}

// The first folder of "Profiles" whose name ends as a default profile's does.
std::optional<fs::path> scanned_profile(const fs::path& profiles) {
  auto entries = platform::list_directory_entries(profiles);
  if (!entries.ok()) return std::nullopt;
  for (const platform::ListedEntry& entry : *entries) {
    const std::optional<std::string> name = path_to_utf8_strict(entry.name);
    if (!name || !(name->ends_with(".default-release") || name->ends_with(".default"))) continue;
    if (is_folder(profiles / entry.name)) return profiles / entry.name;
  }
  return std::nullopt;
}

// Firefox keeps a profile's cache in the profile's counterpart under LOCALAPPDATA, the folder of
// the same name in "Mozilla\Firefox\Profiles" there; none without LOCALAPPDATA, or for a
// profile path whose last name is "." or "..".
std::optional<fs::path> firefox_local_profile(const fs::path& profile) {
  const std::optional<fs::path> local = folder_variable("LOCALAPPDATA");
  if (!local) return std::nullopt;
  // A path from "profiles.ini" may end with a separator.
  const fs::path name =
      profile.has_filename() ? profile.filename() : profile.parent_path().filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return *local / "Mozilla" / "Firefox" / "Profiles" / name;
}

}  // namespace

std::optional<fs::path> find_firefox_profile() {
  const std::optional<fs::path> appdata = folder_variable("APPDATA");
  if (!appdata) return std::nullopt;
  const fs::path firefox = *appdata / "Mozilla" / "Firefox";
  auto ini = platform::read_file(firefox / "profiles.ini");
  if (ini.ok() && is_valid_utf8(*ini)) {
    if (const std::optional<std::string> chosen = chosen_profile_value(*ini)) {
      const fs::path value = path_from_utf8(*chosen);
      const fs::path folder = value.is_absolute() ? value : firefox / value;
      if (!chosen->empty() && is_folder(folder)) return folder;
    }
  }
  return scanned_profile(firefox / "Profiles");
}

std::optional<BrowserPaths> browser_paths(std::string_view id) {
  if (const std::optional<fs::path> user_data = chromium_user_data(id)) {
    const std::optional<fs::path> local = folder_variable("LOCALAPPDATA");
    if (!local) return std::nullopt;
    const fs::path profile = *local / *user_data / "Default";
    return profile_layout(profile, profile);
  }
  if (id == "opera" || id == "opera_gx") {
    const std::optional<fs::path> roaming = folder_variable("APPDATA");
    const std::optional<fs::path> local = folder_variable("LOCALAPPDATA");
    if (!roaming || !local) return std::nullopt;
    const fs::path name = id == "opera" ? "Opera Stable" : "Opera GX Stable";
    return profile_layout(*roaming / "Opera Software" / name, *local / "Opera Software" / name);
  }
  if (id == "firefox") {
    const std::optional<fs::path> profile = find_firefox_profile();
    if (!profile) return std::nullopt;
    BrowserPaths paths{{}, {*profile / "cookies.sqlite"}};
    if (const std::optional<fs::path> local = firefox_local_profile(*profile)) {
      paths.cache_dirs.push_back(*local / "cache2");
    }
    paths.cache_dirs.push_back(*profile / "cache2");
    return paths;
  }
  return std::nullopt;
}

std::optional<fs::path> cookie_db_path(std::string_view id) {
  const std::optional<BrowserPaths> paths = browser_paths(id);
  if (!paths) return std::nullopt;
  for (const fs::path& file : paths->cookie_files) {
    if (auto exists = platform::entry_exists(file); exists.ok() && *exists) return file;
  }
  return std::nullopt;
}

}  // namespace zintrel
