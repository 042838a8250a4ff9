// The release feed's document: the newest release's version, notes, date and its download for
// this program's platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "host/app_context.h"

namespace zintrel::updater {

// The feed's name for this program's platform; a key may add "-" and the installer type.
inline constexpr std::string_view kPlatformKey = "windows-x86_64";

struct Release {
  std::string version_text;  // `version` exactly as the feed gives it
  host::SemanticVersion version;
  std::optional<std::string> notes;     // `notes`
  std::optional<std::string> pub_date;  // `pub_date`
  Json raw;                             // the whole document
};

struct Download {
  std::string url;
  std::string signature;  // the Base64 text of the signature file
};

// Reads a release description (a JSON object with a semantic `version`); the download is looked
// up separately, as only a newer release needs one.
[[nodiscard]] Result<Release> read_release(std::string_view json_text);

// The release's download for `installer_type`: the entry of `platforms` under
// "windows-x86_64-<installer_type>", else under "windows-x86_64", else the document's own `url`
// and `signature`. Fails when none is present or one is not a pair of texts.
[[nodiscard]] Result<Download> find_download(const Release& release,
                                             std::string_view installer_type);

}  // namespace zintrel::updater
