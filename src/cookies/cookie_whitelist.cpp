#include "cookies/cookie_whitelist.h"

#include <algorithm>
#include <array>

#include "common/json.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "common/text.h"
#include "common/unicode_case.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// Search and mail, office suites, code hosting, social networks, messaging, video and music
// streaming, shopping and payments, game stores, cloud storage, AI services, an encyclopedia.
constexpr std::array<std::string_view, 38> kDefaultWhitelist{
    "google.com",        "gmail.com",        "yahoo.com",     "proton.me",
    "live.com",          "outlook.com",      "microsoft.com", "microsoftonline.com",
    "office.com",        "github.com",       "gitlab.com",    "bitbucket.org",
    "stackoverflow.com", "facebook.com",     "instagram.com", "x.com",
    "linkedin.com",      "reddit.com",       "whatsapp.com",  "telegram.org",
    "discord.com",       "slack.com",        "youtube.com",   "twitch.tv",
    "netflix.com",       "spotify.com",      "amazon.com",    "ebay.com",
    "paypal.com",        "steampowered.com", "epicgames.com", "gog.com",
    "dropbox.com",       "icloud.com",       "apple.com",     "openai.com",
    "chatgpt.com",       "wikipedia.org",
};

fs::path whitelist_file(const fs::path& data_dir) { return data_dir / kCookieWhitelistFileName; }

std::optional<CookieWhitelist> parse_whitelist(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed.ok() || parsed->kind() != JsonKind::array) return std::nullopt;
  CookieWhitelist list;
  for (const JsonValue& item : parsed->items()) {
    if (item.kind() != JsonKind::string) return std::nullopt;
    list.push_back(item.as_string());
  }
  return list;
}

}  // namespace

std::span<const std::string_view> default_cookie_whitelist() { return kDefaultWhitelist; }

std::optional<std::string> normalize_whitelist_entry(std::string_view text) {
  std::string_view trimmed = trim_ascii_whitespace(text);
  while (!trimmed.empty() && trimmed.front() == '.') trimmed.remove_prefix(1);
  if (trimmed.empty()) return std::nullopt;
  return to_lower_full(trimmed);
}

bool is_host_whitelisted(std::string_view host, const CookieWhitelist& whitelist) {
  const std::optional<std::string> normalized = normalize_whitelist_entry(host);
  if (!normalized) return false;
  for (const std::string& raw : whitelist) {
    const std::optional<std::string> entry = normalize_whitelist_entry(raw);
    if (!entry) continue;
    if (*normalized == *entry) return true;
    if (normalized->size() > entry->size() && normalized->ends_with(*entry) &&
        (*normalized)[normalized->size() - entry->size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

CookieWhitelist load_cookie_whitelist(const fs::path& data_dir) {
  auto text = platform::read_file(whitelist_file(data_dir));
  if (text.ok()) {
    if (std::optional<CookieWhitelist> stored = parse_whitelist(*text)) return *stored;
  }
  return CookieWhitelist(kDefaultWhitelist.begin(), kDefaultWhitelist.end());
}

Status store_cookie_whitelist(const fs::path& data_dir, const std::vector<std::string>& entries) {
  std::vector<std::string> kept;
  for (const std::string& entry : entries) {
    std::optional<std::string> normalized = normalize_whitelist_entry(entry);
    if (normalized && normalized->find('.') != std::string::npos) {
      kept.push_back(std::move(*normalized));
    }
  }
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  if (auto made = platform::create_directories(data_dir); !made.ok()) {
    return Fail(made.error().text());
  }
  Result<std::string> text = write_json(Json(kept), JsonLayout::indented);
  if (!text.ok()) return Fail(text.error());
  if (auto written = platform::replace_file_contents(whitelist_file(data_dir), *text);
      !written.ok()) {
    return Fail(written.error().text());
  }
  return Ok();
}

Status reset_cookie_whitelist(const fs::path& data_dir) {
  auto removed = platform::remove_file(whitelist_file(data_dir));
  if (!removed.ok() && !removed.error().is_not_found()) return Fail(removed.error().text());
  return Ok();
}

}  // namespace zintrel
