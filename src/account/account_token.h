// The account service's sign-in token, kept for the page between runs when the user chose to
// stay signed in. It lives sealed for the current user (platform/data_protection.h) in one file
// of the data folder; it is never logged and never written through a link.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kAccountTokenFileName[] = "account-token.bin";

// A sealed token is a few hundred bytes; a larger file is no token of ours.
inline constexpr std::size_t kAccountTokenFileLimit = 65536;

// The file operations, on the data folder.
//
// Seals the token and replaces the file with it, created owner-only; a link planted at the
// file is refused, and the earlier file stays as it was on any failure.
[[nodiscard]] Status store_account_token_file(const std::filesystem::path& data_dir,
                                              std::string_view token);
// The stored token; nullopt for a missing, unreadable, oversized or unsealable file, and for a
// link at the file's place.
std::optional<std::string> read_account_token_file(const std::filesystem::path& data_dir);
// Removes the file; a missing one is success.
[[nodiscard]] Status clear_account_token_file(const std::filesystem::path& data_dir);

// The commands' operations, on the data folder the host resolves.
[[nodiscard]] Status store_account_token(const host::AppHandle& app, std::string_view token);
std::optional<std::string> read_account_token(const host::AppHandle& app);
[[nodiscard]] Status clear_account_token(const host::AppHandle& app);

}  // namespace zintrel
