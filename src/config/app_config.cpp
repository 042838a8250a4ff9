#include "config/app_config.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "common/base64.h"
#include "common/version.h"
#include "config/command_access.h"
#include "config/embedded_assets.h"
#include "crash/panic.h"

namespace zintrel {

// The window icon's pixels, rendered at build time from the logo's drawing.
extern const std::array<std::uint8_t, 32 * 32 * 4> kDefaultWindowIconRgba;

namespace {

// The web origins a page may reach besides the host's IPC: the product's web API and the
// public breached-password range service.
constexpr std::string_view kWebApiOrigin = "https://apis.zintrel.test";
constexpr std::string_view kPasswordRangeOrigin = "https://api.pwnedpasswords.com";

constexpr std::string_view kReleaseFeed =
    "https://github.com/oskel/zintrel/releases/latest/download/latest.json";

// The public half of the release-signing key pair; the private half never enters the
// repository. Tests that sign their own updates put their key in UpdaterSettings instead.
constexpr std::string_view kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEQxNDgzRjg3QzA2OUM1MzUKUldRMXhXbkFoej"
    "lJMFlPWlBWR2FLNlhlRGpCdTlEVFRRbWYvcmtyRHJGYVByMjU4UnQ0Z2dwb0cK";

constexpr std::string_view kDevServerUrl = "http://localhost:1420";

template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, const std::vector<std::uint8_t>& from,
                std::size_t offset) {
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), N, to.begin());
}

}  // namespace

host::WebServices builtin_web_services() {
  return {std::string(kWebApiOrigin), std::string(kPasswordRangeOrigin)};
}

std::string content_security_policy(std::string_view ipc_origin,
                                    const host::WebServices& services) {
  const std::pair<std::string_view, std::string> directives[] = {
      {"default-src", "'self'"},
      {"script-src", "'self'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"img-src", "'self' data: blob:"},
      {"font-src", "'self'"},
      {"connect-src",
       "ipc: " + std::string(ipc_origin) + " " + services.account + " " + services.password_range},
      {"object-src", "'none'"},
      {"base-uri", "'self'"},
      {"form-action", "'self'"},
  };
  std::string policy;
  for (const auto& [name, sources] : directives) {
    if (!policy.empty()) policy += "; ";
    policy.append(name).append(" ").append(sources);
  }
  return policy;
}

host::WindowConfig main_window_config() {
  host::WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = "Zintrel";
  window.width = 1000;
  window.height = 700;
  window.min_width = 820;
  window.min_height = 600;
  // The page draws its own title bar and window controls.
  window.decorations = false;
  return window;
}

host::UpdaterSettings default_updater_settings() {
  return host::UpdaterSettings{{std::string(kReleaseFeed)}, std::string(kUpdaterPublicKey)};
}

Result<UpdaterPublicKey> decode_updater_public_key(std::string_view pubkey) {
  constexpr std::string_view kInvalid = "the updater's public key is not a minisign public key";
  auto file = base64_decode(pubkey);
  if (!file.ok()) return Fail(kInvalid);
  const std::string text(file->begin(), file->end());
  const std::size_t first_end = text.find('\n');
  if (first_end == std::string::npos || text.back() != '\n' ||
      text.find('\n', first_end + 1) != text.size() - 1 ||
      !text.starts_with("untrusted comment: ")) {
    return Fail(kInvalid);
  }
  auto key_line =
      base64_decode(std::string_view(text).substr(first_end + 1, text.size() - first_end - 2));
  if (!key_line.ok() || key_line->size() != 42) return Fail(kInvalid);
  UpdaterPublicKey key;
  key.comment = text.substr(0, first_end);
  copy_bytes(key.algorithm, *key_line, 0);
  copy_bytes(key.key_id, *key_line, 2);
  copy_bytes(key.key, *key_line, 10);
  return key;
}

Result<host::SemanticVersion> parse_semantic_version(std::string_view text) {
  std::uint64_t parts[3] = {};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return Fail("invalid version: " + std::string(text));
      ++at;
    }
    // No sign, no leading zero on a multi-digit number.
    if (at == end || *at < '0' || *at > '9' ||
        (*at == '0' && at + 1 != end && at[1] >= '0' && at[1] <= '9')) {
      return Fail("invalid version: " + std::string(text));
    }
    const auto [next, ec] = std::from_chars(at, end, parts[i]);
    if (ec != std::errc()) return Fail("invalid version: " + std::string(text));
    at = next;
  }
  if (at != end) return Fail("invalid version: " + std::string(text));
  return host::SemanticVersion{parts[0], parts[1], parts[2]};
}

host::Icon default_window_icon() { return host::Icon{kDefaultWindowIconRgba, 32, 32}; }

host::AssetProvider embedded_assets() { return host::AssetProvider(embedded_asset_table()); }

host::AppContext build_app_context(host::AssetProvider assets) {
  host::AppContext context;
  // 1-2. Identity and configuration.
  context.product_name = std::string(kProductName);
  context.version = std::string(kVersion);
  context.identifier = std::string(kBundleIdentifier);
  context.windows = {main_window_config()};
  context.web_services = builtin_web_services();
  context.security.content_security_policy =
      content_security_policy(kWindowHostIpcOrigin, context.web_services);
  context.updater = default_updater_settings();
  context.build = {"../dist", std::string(kDevServerUrl)};
  context.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                          "icons/icon.icns", "icons/icon.ico"};
  // 3. The embedded files.
  context.assets = std::move(assets);
  // 4. Package information.
  auto version = parse_semantic_version(kVersion);
  if (!version.ok()) panic(version.error());
  context.package_info = {std::string(kProductName), *version, "Oskel Marrow",
                          "Real Windows tweaks with automatic one-click rollback", "zintrel"};
  // 5-7. The permission manifests and the resolved command table, built here on the context's
  // thread rather than on the first call of a page.
  (void)config::resolved_commands();
  // 8. Icons: the default window icon only; the tray builds its own.
  context.default_window_icon = default_window_icon();
  return context;
}

}  // namespace zintrel
