// The account pictures: one file per account e-mail address in the data folder, named from a
// hash of the normalised address, and the legacy `avatar.jpg` that belongs to no account. The
// page sends and receives pictures as Base64 data URLs. All state is on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/system_error.h"
#include "host/app_handle.h"
#include "platform/files.h"

namespace zintrel {

// The largest picture, when saving and when reading.
inline constexpr std::size_t kAvatarSizeLimit = 1048576;

// The address with Unicode white space trimmed at both ends and only A–Z lowered; empty means
// no account.
std::string normalize_account_key(std::string_view email);

// The 64-bit hash of the key's bytes that names its file: FNV-1a order with the multiplier
// 0x1000000001B3, which the files already stored were named with.
std::uint64_t account_key_hash(std::string_view key);

// "avatar-" + 16 lower-case hex digits + ".jpg" in the data folder, for the raw address.
std::filesystem::path avatar_path(const std::filesystem::path& data_dir, std::string_view email);

// The bytes after the first ";base64," with "=" and blanks (space, tab, LF, FF, CR) dropped
// wherever they stand. Fails with "not a base64 data URL" or "photo data is not valid base64".
[[nodiscard]] Result<std::string> decode_avatar_data_url(std::string_view data_url);

// The file operations, each on the data folder and (but for the last) the raw address.
//
// The picture as "data:image/jpeg;base64,..."; nullopt for a blank address, or a file that is
// missing, unreadable, empty or larger than the limit.
std::optional<std::string> read_avatar_file(const std::filesystem::path& data_dir,
                                            std::string_view email);
// Decodes and stores the picture through a temporary file, so that a failed save leaves the
// earlier picture intact; `write` is the test seam of that write.
[[nodiscard]] Status write_avatar_file(const std::filesystem::path& data_dir,
                                       std::string_view email, std::string_view data_url,
                                       const platform::ContentWriter& write = {});
// A missing picture is success.
[[nodiscard]] Status remove_avatar_file(const std::filesystem::path& data_dir,
                                        std::string_view email);
// Gives `avatar.jpg` to the account: moved to the account's file when it has none (kept when
// the move fails), deleted when the account already has its own. File errors are dropped.
using MoveFile = SysStatus (*)(const std::filesystem::path& from, const std::filesystem::path& to);
[[nodiscard]] Status adopt_legacy_avatar_file(const std::filesystem::path& data_dir,
                                              std::string_view email,
                                              MoveFile move = platform::replace_file);
// Deletes `avatar.jpg`; every failure is dropped.
void remove_legacy_avatar_file(const std::filesystem::path& data_dir);

// The commands' operations: the address is checked first ("a profile photo needs an account to
// belong to"), then the data folder is resolved.
std::optional<std::string> read_avatar(const host::AppHandle& app, std::string_view email);
[[nodiscard]] Status save_avatar(const host::AppHandle& app, std::string_view email,
                                 std::string_view data_url);
[[nodiscard]] Status clear_avatar(const host::AppHandle& app, std::string_view email);
[[nodiscard]] Status adopt_legacy_avatar(const host::AppHandle& app, std::string_view email);
[[nodiscard]] Status discard_legacy_avatar(const host::AppHandle& app);

}  // namespace zintrel
