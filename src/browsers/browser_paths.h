// Where a browser keeps its cache folders and its cookie database on this PC, built from the
// user's application-data folders (LOCALAPPDATA and APPDATA, read anew at every call). None of
// the paths needs to exist.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zintrel {

struct BrowserPaths {
  std::vector<std::filesystem::path> cache_dirs;    // folders whose whole content is cache
  std::vector<std::filesystem::path> cookie_files;  // candidate cookie databases, preferred first
};

// The paths of the browser `id`, or nullopt for an id outside the table, when a variable the
// browser needs is unset (or empty, or not an absolute path), or, for Firefox, when no profile
// is found.
//
// Chromium browsers (chrome, edge, brave, vivaldi): the "Default" profile of their user-data
// folder under LOCALAPPDATA. Opera and Opera GX: their "Opera Stable" or "Opera GX Stable" folder
// under APPDATA (cookies) and under LOCALAPPDATA (cache). For a cookie folder P and a cache
// folder C: C\Cache, C\Cache2\entries and C\Code Cache; P\Network\Cookies, then P\Cookies.
// Firefox: the profile folder F of find_firefox_profile; the cache2 of F's counterpart under
// LOCALAPPDATA (LOCALAPPDATA\Mozilla\Firefox\Profiles and F's folder name; left out while
// LOCALAPPDATA is unset), then F\cache2; F\cookies.sqlite.
std::optional<BrowserPaths> browser_paths(std::string_view id);

// Firefox's profile folder, from APPDATA\Mozilla\Firefox: the folder that "profiles.ini" names
// (its install section's Default, else the Path of the first profile section marked Default=1;
// a relative value is joined onto the Firefox folder) when it is a folder; otherwise the first
// entry of "Profiles", in listing order, that is a folder whose name ends with ".default-release"
// or ".default". Keys of "profiles.ini" are taken as written (not trimmed, case-sensitive).
std::optional<std::filesystem::path> find_firefox_profile();

// The first of the browser's cookie files that exists as any entry, or nullopt.
std::optional<std::filesystem::path> cookie_db_path(std::string_view id);

}  // namespace zintrel
