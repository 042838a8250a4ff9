// The cookie keep-list: the domains whose cookies a clean leaves alone. It lives in
// `cookie_whitelist.json` in the per-user data folder; while no readable list is stored, a
// built-in list of widely used services applies.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zintrel {

using CookieWhitelist = std::vector<std::string>;

inline constexpr char kCookieWhitelistFileName[] = "cookie_whitelist.json";

// The 38 built-in domains, in their fixed order.
std::span<const std::string_view> default_cookie_whitelist();

// The entry trimmed, stripped of every leading "." and lower-cased (full Unicode lower case);
// nullopt when nothing is left.
std::optional<std::string> normalize_whitelist_entry(std::string_view text);

// Whether an entry covers the host: the normalised host equals a normalised entry or ends with
// "." and that entry. Empty hosts and entries match nothing.
bool is_host_whitelisted(std::string_view host, const CookieWhitelist& whitelist);

// The stored list as stored (an empty one included), or the built-in list when the file is
// missing or is not a JSON array of strings. Never fails.
CookieWhitelist load_cookie_whitelist(const std::filesystem::path& data_dir);

// Stores the normalised entries that hold a ".", sorted by bytes without repeats, as indented
// JSON through a temporary file. Fails with the system's error text.
[[nodiscard]] Status store_cookie_whitelist(const std::filesystem::path& data_dir,
                                            const std::vector<std::string>& entries);

// Removes the stored list, so the built-in one applies again; a missing file is success.
[[nodiscard]] Status reset_cookie_whitelist(const std::filesystem::path& data_dir);

}  // namespace zintrel
