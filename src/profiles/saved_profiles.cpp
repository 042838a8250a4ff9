/*
 * Keeps saved profiles as JSON files in the profiles folder under the data directory, with paths
 * from profiles_folder and profile_file_path, so a save and a delete given the same name reach the
 * same file. save_profile serializes through tweak_profile_to_pretty_json and replaces the file
 * through platform::replace_file_contents. list_profiles parses each .json entry and orders the
 * results newest first. delete_profile removes one file, and capture_profile builds a profile from
 * what the rollback store records as applied. No state is kept between calls.
 */
#include "profiles/saved_profiles.h"

#include <algorithm>
#include <string>

#include "common/data_files.h"
#include "common/time.h"
#include "common/unicode_props.h"
#include "common/utf.h"
#include "profiles/profile_files.h"
#include "rollback/rollback_store.h"

namespace zintrel {
namespace fs = std::filesystem;

Status save_profile(const fs::path& data_dir, const TweakProfile& profile,
                    const platform::ContentWriter& write) {
  // Only the blank check uses the trimmed copy; the name as given is what gets stored and what
  // picks the file path.
  if (trim_unicode_white_space(profile.name).empty()) return Fail("a profile needs a name");
  const fs::path folder = profiles_folder(data_dir);
  // The folder is created before serializing, so a profile that then fails to serialize can still
  // leave a new, empty profiles folder behind.
  if (auto created = platform::create_directories(platform::verbatim_path(folder)); !created.ok()) {
    return Fail(created.error().text());
  }
  // When serialization fails, for example on a string that is not UTF-8, nothing has been written
  // to the profile's file.
  Result<std::string> text = tweak_profile_to_pretty_json(profile);
  if (!text.ok()) return Fail(std::move(text).error());
  if (auto written =
          platform::replace_file_contents(profile_file_path(folder, profile.name), *text, write);
      !written.ok()) {
    return Fail(written.error().text());
  }
  return Ok();
}

std::vector<TweakProfile> list_profiles(const fs::path& data_dir) {
  // The folder is made verbatim once here, so every entry path built below as `folder / name`
  // keeps that form.
  const fs::path folder = platform::verbatim_path(profiles_folder(data_dir));
  auto names = platform::list_directory(folder);
  // Any listing failure, a missing folder included, gives an empty list rather than an error.
  if (!names.ok()) return {};
  std::vector<TweakProfile> profiles;
  for (const fs::path& name : *names) {
    // Byte for byte: `JSON` and `Json` are other extensions, and ".json" alone has none.
    if (path_to_utf8(name.extension()) != ".json") continue;
    auto text = platform::read_file(folder / name);
    if (!text.ok()) continue;
    // The format number is not checked, so a file of format 2 that parses is still listed.
    JsonResult<TweakProfile> profile = parse_tweak_profile(*text);
    if (profile.ok()) profiles.push_back(std::move(*profile));
  }
  // Comparing as text gives byte order, not numeric order: "999" sorts before "1000" because '9'
  // is greater than '1'.
  std::stable_sort(
      profiles.begin(), profiles.end(),
      [](const TweakProfile& a, const TweakProfile& b) { return a.created_at > b.created_at; });
  return profiles;
}

Status delete_profile(const fs::path& data_dir, std::string_view name) {
  const fs::path file = profile_file_path(profiles_folder(data_dir), name);
  // Any failure of entry_info, not only "not found", counts as nothing there and returns success
  // without an attempt to remove.
  if (!platform::entry_info(file).ok()) return Ok();
  if (auto removed = platform::remove_file(file); !removed.ok()) {
    return Fail(removed.error().text());
  }
  return Ok();
}

TweakProfile capture_profile(const fs::path& data_dir, std::string_view name) {
  const fs::path store = data_dir / kRollbackStoreFileName;
  TweakProfile profile;
  profile.format = kProfileFormat;
  // The name is trimmed here, unlike in save_profile, which stores the name it is given.
  profile.name = std::string(trim_unicode_white_space(name));
  profile.created_at = std::to_string(unix_seconds_now());
  for (std::string& id : allowed_tweak_ids()) {
    // Each id is checked against the store file on its own, and the kept ids follow the order of
    // allowed_tweak_ids.
    if (is_tweak_applied(store, id)) profile.tweaks.push_back(std::move(id));
  }
  return profile;
}

}  // namespace zintrel
