// The saved profiles of the data folder: save, list, delete, and the capture of the profile
// tweaks the rollback store records as applied. Every call reads the folder afresh.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/files.h"
#include "profiles/tweak_profile.h"

namespace zintrel {

// Stores the profile, exactly as given, in its file of the profiles folder (created when
// missing), replacing a profile whose name maps to the same file. The file is written whole to a
// temporary file first, so a failed save leaves the earlier profile intact; `write` is the test
// seam of that write. Fails with "a profile needs a name" when the name is blank (Unicode white
// space), else with the I/O error's own text.
[[nodiscard]] Status save_profile(const std::filesystem::path& data_dir,
                                  const TweakProfile& profile,
                                  const platform::ContentWriter& write = {});

// Every file of the profiles folder whose extension is exactly `json` and that reads as a
// profile (no size limit, no format check), the greatest `created_at` first (byte order of the
// texts; equal ones keep the folder's order). Anything unreadable is silently left out; a
// missing folder is an empty list.
std::vector<TweakProfile> list_profiles(const std::filesystem::path& data_dir);

// Removes the profile's file; nothing there is success. Fails with the I/O error's own text.
[[nodiscard]] Status delete_profile(const std::filesystem::path& data_dir, std::string_view name);

// The profile of the applied profile tweaks, in the order of allowed_tweak_ids: format 1, the
// name trimmed of Unicode white space, `created_at` the current time. A tweak whose check fails
// counts as not applied. Nothing is written.
TweakProfile capture_profile(const std::filesystem::path& data_dir, std::string_view name);

}  // namespace zintrel
