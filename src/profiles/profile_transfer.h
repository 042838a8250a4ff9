// Moving profiles in and out as text and as files at paths the user picks. Nothing here touches
// the profiles folder: an imported profile is saved only when it is passed to save_profile.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "platform/files.h"
#include "profiles/tweak_profile.h"

namespace zintrel {

// A profile as read: `profile.tweaks` keeps the ids a profile may hold, `unknown` the others,
// each in the order of the text, duplicates kept.
struct ImportedProfile {
  TweakProfile profile;
  std::vector<std::string> unknown;

  friend bool operator==(const ImportedProfile&, const ImportedProfile&) = default;
};

// {"profile": ..., "unknown": [...]}.
Json imported_profile_to_json(const ImportedProfile& imported);

// Splits the ids by exact comparison with allowed_tweak_ids.
ImportedProfile split_profile_tweaks(TweakProfile profile);

// Reads a profile from text: "this file isn't a Zintrel profile" for anything that is not one
// (the cause is not given), "this profile was made by a newer version of Zintrel" for format 2
// and above.
[[nodiscard]] Result<ImportedProfile> import_profile(std::string_view contents);

// The same from a file of at most 262144 bytes, of which no more than one byte past the limit
// is ever read. Fails with "could not open the file: " (also for a path holding a control
// character, code 123), "that file is too large to be a Zintrel profile" or "could not read the
// file: " (also for a folder or text that is not UTF-8).
[[nodiscard]] Result<ImportedProfile> read_profile_file(const std::filesystem::path& path);

// The profile's file text (tweak_profile_to_pretty_json).
[[nodiscard]] Result<std::string> export_profile(const TweakProfile& profile);

// Writes the file text to `path`, whose folder must exist, replacing the file whole through a
// temporary file beside it; `write` is the test seam of that write. Fails with "could not
// write the file: " and the I/O error: code 123 for a path holding a control character, 161
// for a relative one, and replace_file_contents' codes for what may not be replaced there.
[[nodiscard]] Status write_profile_file(const std::filesystem::path& path,
                                        const TweakProfile& profile,
                                        const platform::ContentWriter& write = {});

}  // namespace zintrel
