#include "avatar/account_picture.h"

#include <utility>

#include "common/base64.h"
#include "common/hex.h"
#include "common/text.h"
#include "common/unicode_props.h"
#include "paths/data_dir.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kNoAccount = "a profile photo needs an account to belong to";
constexpr std::string_view kLegacyFileName = "avatar.jpg";

bool skipped_in_payload(char c) {
  return c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Groups of four digits give three bytes; a last group of three gives two, of one or two gives
// one (its high bits).
std::string decode_groups(const std::vector<int>& digits) {
  std::string out;
  out.reserve(digits.size() / 4 * 3 + 2);
  std::size_t at = 0;
  for (; at + 4 <= digits.size(); at += 4) {
    const std::uint32_t group =
        (digits[at] << 18) | (digits[at + 1] << 12) | (digits[at + 2] << 6) | digits[at + 3];
    out.push_back(static_cast<char>(group >> 16));
    out.push_back(static_cast<char>(group >> 8));
    out.push_back(static_cast<char>(group));
  }
  const std::size_t left = digits.size() - at;
  if (left == 0) return out;
  std::uint32_t group = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    group = (group << 6) | (i < left ? static_cast<std::uint32_t>(digits[at + i]) : 0);
  }
  out.push_back(static_cast<char>(group >> 16));
  if (left == 3) out.push_back(static_cast<char>(group >> 8));
  return out;
}

fs::path legacy_avatar_path(const fs::path& data_dir) { return data_dir / kLegacyFileName; }

}  // namespace

std::string normalize_account_key(std::string_view email) {
  return ascii_lower(trim_unicode_white_space(email));
}

std::uint64_t account_key_hash(std::string_view key) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char byte : key) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x1000000001B3ull;
  }
  return hash;
}

fs::path avatar_path(const fs::path& data_dir, std::string_view email) {
  std::string name = "avatar-";
  append_hex(name, account_key_hash(normalize_account_key(email)), 16, HexCase::lower);
  return data_dir / (name + ".jpg");
}

Result<std::string> decode_avatar_data_url(std::string_view data_url) {
  constexpr std::string_view kMarker = ";base64,";
  const std::size_t marker = data_url.find(kMarker);
  if (marker == std::string_view::npos) return Fail("not a base64 data URL");
  std::vector<int> digits;
  for (const char c : data_url.substr(marker + kMarker.size())) {
    if (skipped_in_payload(c)) continue;
    const int digit = base64_digit(c);
    if (digit < 0) return Fail("photo data is not valid base64");
    digits.push_back(digit);
  }
  return decode_groups(digits);
}

std::optional<std::string> read_avatar_file(const fs::path& data_dir, std::string_view email) {
  if (normalize_account_key(email).empty()) return std::nullopt;
  auto file = platform::File::open(avatar_path(data_dir, email), {});
  if (!file.ok()) return std::nullopt;
  // One byte past the limit is enough to refuse a file that is too large.
  auto bytes = file->read_at_most(kAvatarSizeLimit + 1);
  if (!bytes.ok() || bytes->empty() || bytes->size() > kAvatarSizeLimit) return std::nullopt;
  return "data:image/jpeg;base64," + base64_encode(*bytes);
}

Status write_avatar_file(const fs::path& data_dir, std::string_view email,
                         std::string_view data_url, const platform::ContentWriter& write) {
  if (normalize_account_key(email).empty()) return Fail(kNoAccount);
  Result<std::string> bytes = decode_avatar_data_url(data_url);
  if (!bytes.ok()) return Fail(std::move(bytes).error());
  if (bytes->size() > kAvatarSizeLimit) {
    return Fail("photo is " + std::to_string(bytes->size() / 1024) + " KB, over the " +
                std::to_string(kAvatarSizeLimit / 1024) + " KB limit");
  }
  if (auto created = platform::create_directories(data_dir); !created.ok()) {
    return Fail("could not create the app data folder: " + created.error().text());
  }
  if (auto written = platform::replace_file_contents(avatar_path(data_dir, email), *bytes, write);
      !written.ok()) {
    return Fail("could not save the photo: " + written.error().text());
  }
  return Ok();
}

Status remove_avatar_file(const fs::path& data_dir, std::string_view email) {
  if (normalize_account_key(email).empty()) return Fail(kNoAccount);
  auto removed = platform::remove_file(avatar_path(data_dir, email));
  if (!removed.ok() && !removed.error().is_not_found()) {
    return Fail("could not remove the photo: " + removed.error().text());
  }
  return Ok();
}

Status adopt_legacy_avatar_file(const fs::path& data_dir, std::string_view email, MoveFile move) {
  if (normalize_account_key(email).empty()) return Fail(kNoAccount);
  const fs::path legacy = legacy_avatar_path(data_dir);
  if (!platform::entry_info(legacy, /*follow_links=*/true).ok()) return Ok();
  const fs::path account = avatar_path(data_dir, email);
  const auto exists = platform::entry_exists(account);
  if (exists.ok() && !*exists) {
    // Only a picture that reached the account's name may go; a failed move keeps it.
    if (!move(legacy, account).ok()) return Ok();
  }
  (void)platform::remove_file(legacy);
  return Ok();
}

void remove_legacy_avatar_file(const fs::path& data_dir) {
  (void)platform::remove_file(legacy_avatar_path(data_dir));
}

std::optional<std::string> read_avatar(const host::AppHandle& app, std::string_view email) {
  if (normalize_account_key(email).empty()) return std::nullopt;
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return std::nullopt;
  return read_avatar_file(*data_dir, email);
}

Status save_avatar(const host::AppHandle& app, std::string_view email, std::string_view data_url) {
  if (normalize_account_key(email).empty()) return Fail(kNoAccount);
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  return write_avatar_file(*data_dir, email, data_url);
}

Status clear_avatar(const host::AppHandle& app, std::string_view email) {
  if (normalize_account_key(email).empty()) return Fail(kNoAccount);
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  return remove_avatar_file(*data_dir, email);
}

Status adopt_legacy_avatar(const host::AppHandle& app, std::string_view email) {
  if (normalize_account_key(email).empty()) return Fail(kNoAccount);
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  return adopt_legacy_avatar_file(*data_dir, email);
}

Status discard_legacy_avatar(const host::AppHandle& app) {
  Result<fs::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  remove_legacy_avatar_file(*data_dir);
  return Ok();
}

}  // namespace zintrel
