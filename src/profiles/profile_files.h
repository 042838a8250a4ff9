// Where saved profiles live: the `profiles` folder of the data folder, one file per profile,
// named from the profile's name by a mapping that keeps every file directly in that folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zintrel {

// The largest profile file any reader takes; one byte more is refused.
inline constexpr std::size_t kProfileFileSizeLimit = 262144;

// `profiles` directly under the data folder.
std::filesystem::path profiles_folder(const std::filesystem::path& data_dir);

// Maps the name character by character: letters and digits of any script, space, hyphen-minus
// and underscore stay; every other character (dot, slashes, colon, other white space,
// punctuation, symbols, bytes that are not UTF-8) becomes one underscore. The result has as
// many characters as the name, and holds no separator, drive colon or dot.
std::string sanitize_profile_name(std::string_view name);

// The mapped name, trimmed of spaces at both ends, with ".json" appended, in `folder`. On
// Windows the path is in its verbatim form, so that names such as CON or NUL are files there.
std::filesystem::path profile_file_path(const std::filesystem::path& folder, std::string_view name);

// The ids a profile may hold, built afresh: the 42 registry-table ids in table order, then the
// twelve tweaks with their own logic that profiles carry. Power-setting tweaks and the special
// tweaks `disable_core_parking` and `tcp_congestion_bbr` are not among them.
std::vector<std::string> allowed_tweak_ids();

}  // namespace zintrel
