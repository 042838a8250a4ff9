#include "profiles/profile_transfer.h"

#include <algorithm>
#include <utility>

#include "common/json.h"
#include "common/utf.h"
#include "platform/error_messages.h"
#include "profiles/profile_files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t kInvalidName = 123;
constexpr std::uint32_t kBadPathname = 161;

}  // namespace

Json imported_profile_to_json(const ImportedProfile& imported) {
  Json json = Json::object();
  json["profile"] = tweak_profile_to_json(imported.profile);
  json["unknown"] = imported.unknown;
  return json;
}

ImportedProfile split_profile_tweaks(TweakProfile profile) {
  const std::vector<std::string> allowed = allowed_tweak_ids();
  ImportedProfile imported;
  std::vector<std::string> kept;
  for (std::string& id : profile.tweaks) {
    const bool known = std::find(allowed.begin(), allowed.end(), id) != allowed.end();
    (known ? kept : imported.unknown).push_back(std::move(id));
  }
  profile.tweaks = std::move(kept);
  imported.profile = std::move(profile);
  return imported;
}

Result<ImportedProfile> import_profile(std::string_view contents) {
  JsonResult<TweakProfile> profile = parse_tweak_profile(contents);
  if (!profile.ok()) return Fail("this file isn't a Zintrel profile");
  if (profile->format > kProfileFormat) {
    return Fail("this profile was made by a newer version of Zintrel");
  }
  return split_profile_tweaks(std::move(*profile));
}

Result<ImportedProfile> read_profile_file(const fs::path& given) {
  // Cut at a NUL by the system, the path would name another file.
  if (path_holds_control_character(given)) {
    return Fail("could not open the file: " + platform::windows_error(kInvalidName).text());
  }
  const fs::path path = platform::verbatim_path(given);
  auto info = platform::entry_info(path, /*follow_links=*/true);
  if (!info.ok()) return Fail("could not open the file: " + info.error().text());
  if (info->size > kProfileFileSizeLimit) {
    return Fail("that file is too large to be a Zintrel profile");
  }
  auto file = platform::File::open(path, {.access = platform::Access::read});
  if (!file.ok()) return Fail("could not read the file: " + file.error().text());
  // One byte past the limit tells a file that grew since it was measured.
  auto text = file->read_at_most(kProfileFileSizeLimit + 1);
  if (!text.ok()) return Fail("could not read the file: " + text.error().text());
  if (text->size() > kProfileFileSizeLimit) {
    return Fail("that file is too large to be a Zintrel profile");
  }
  if (!is_valid_utf8(*text))
    return Fail("could not read the file: stream did not contain valid UTF-8");
  return import_profile(*text);
}

Result<std::string> export_profile(const TweakProfile& profile) {
  return tweak_profile_to_pretty_json(profile);
}

Status write_profile_file(const fs::path& path, const TweakProfile& profile,
                          const platform::ContentWriter& write) {
  Result<std::string> text = tweak_profile_to_pretty_json(profile);
  if (!text.ok()) return Fail(std::move(text).error());
  // The dialogs give absolute paths: a relative one would land beside the working folder, and
  // one holding a NUL would be cut there by the system and name another file.
  if (path_holds_control_character(path)) {
    return Fail("could not write the file: " + platform::windows_error(kInvalidName).text());
  }
  if (!path.is_absolute()) {
    return Fail("could not write the file: " + platform::windows_error(kBadPathname).text());
  }
  // Verbatim, so that a chosen name such as CON.json is a file, not the console.
  if (auto written = platform::replace_file_contents(platform::verbatim_path(path), *text, write);
      !written.ok()) {
    return Fail("could not write the file: " + written.error().text());
  }
  return Ok();
}

}  // namespace zintrel
