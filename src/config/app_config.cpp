/*
 * Assembles the application context the host starts with: identity strings, the main window, the
 * web origins and the content security policy built from them, updater settings, bundled assets,
 * icons, and package information from the parsed program version. It also provides a parser for
 * the updater's base64 public key, plus a semantic-version parser and comparator.
 * build_app_context calls the other builders in turn, and calls panic if the program's own version
 * string does not parse.
 */
#include "config/app_config.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>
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

// The only endpoint that default_updater_settings gives the updater.
constexpr std::string_view kReleaseFeed =
    "https://github.com/oskel/zintrel/releases/latest/download/latest.json";

// The public half of the release-signing key pair; the private half never enters the
// repository. Tests that sign their own updates put their key in UpdaterSettings instead.
constexpr std::string_view kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEQxNDgzRjg3QzA2OUM1MzUKUldRMXhXbkFoej"
    "lJMFlPWlBWR2FLNlhlRGpCdTlEVFRRbWYvcmtyRHJGYVByMjU4UnQ0Z2dwb0cK";

// Paired with the "../dist" folder in the context's build settings.
constexpr std::string_view kDevServerUrl = "http://localhost:1420";

// Copies exactly N bytes, the destination array's size, starting at offset; the source must hold
// at least offset + N bytes.
template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, const std::vector<std::uint8_t>& from,
                std::size_t offset) {
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), N, to.begin());
}

}  // namespace

host::WebServices builtin_web_services() {
  return {std::string(kWebApiOrigin), std::string(kPasswordRangeOrigin)};
}

// Joins fixed directives, and only connect-src varies. With an IPC origin O and services A and P,
// it reads "connect-src ipc: O A P".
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
    // The separator goes before every directive except the first, so the policy has no trailing ";
    // ".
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

// Decodes twice. The outer base64 gives two newline-ended lines, a comment and a base64 key line.
// The inner decode of the key line must give exactly 42 bytes, which are split into algorithm, key
// id and key. Every failure returns the same text.
Result<UpdaterPublicKey> decode_updater_public_key(std::string_view pubkey) {
  constexpr std::string_view kInvalid = "the updater's public key is not a minisign public key";
  auto file = base64_decode(pubkey);
  if (!file.ok()) return Fail(kInvalid);
  const std::string text(file->begin(), file->end());
  const std::size_t first_end = text.find('\n');
  // Requires exactly two newlines, the second being the last byte, plus the fixed comment prefix;
  // a missing final newline or a third line fails.
  if (first_end == std::string::npos || text.back() != '\n' ||
      text.find('\n', first_end + 1) != text.size() - 1 ||
      !text.starts_with("untrusted comment: ")) {
    return Fail(kInvalid);
  }
  // The key line is the text between the two newlines, with neither newline included.
  auto key_line =
      base64_decode(std::string_view(text).substr(first_end + 1, text.size() - first_end - 2));
  if (!key_line.ok() || key_line->size() != 42) return Fail(kInvalid);
  UpdaterPublicKey key;
  // The stored comment keeps its "untrusted comment: " prefix.
  key.comment = text.substr(0, first_end);
  // The fields are copied from offsets 0, 2 and 10, each as long as its own array.
  copy_bytes(key.algorithm, *key_line, 0);
  copy_bytes(key.key_id, *key_line, 2);
  copy_bytes(key.key, *key_line, 10);
  return key;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_numeric(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// A decimal number without sign or leading zero.
bool is_plain_number(std::string_view text) {
  // "0" and "42" pass; "007" and an empty text fail.
  return is_numeric(text) && (text.size() == 1 || text.front() != '0');
}

// Dot-separated identifiers of ASCII letters, digits and hyphens, none empty; with
// `numbers_plain`, a numeric one must not have a leading zero (the pre-release rule).
std::optional<std::vector<std::string>> split_identifiers(std::string_view text,
                                                          bool numbers_plain) {
  std::vector<std::string> identifiers;
  std::size_t at = 0;
  while (true) {
    // npos is clamped to the text's end, so the last identifier is handled like any other.
    const std::size_t dot = std::min(text.find('.', at), text.size());
    const std::string_view identifier = text.substr(at, dot - at);
    const bool allowed = std::all_of(identifier.begin(), identifier.end(), [](char c) {
      return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    });
    // Empty identifiers fail, so an empty text, a leading or trailing dot, or ".." gives nullopt.
    if (identifier.empty() || !allowed) return std::nullopt;
    // Leading zeros are checked only on all-digit identifiers: "01" fails, "0a" passes.
    if (numbers_plain && is_numeric(identifier) && !is_plain_number(identifier)) {
      return std::nullopt;
    }
    identifiers.emplace_back(identifier);
    if (dot == text.size()) return identifiers;
    at = dot + 1;
  }
}

// Two numeric identifiers by value: without leading zeros, the longer is the greater.
std::strong_ordering compare_numerals(std::string_view a, std::string_view b) {
  // Example: "9" against "10" compares lengths 1 and 2 and gives less.
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

}  // namespace

// Splits at the first '+' (build) and the first '-' before it (pre-release). The core must be
// exactly three plain numbers that fit in 64 bits. Example: "1.2.3-rc.1+b.5" gives core "1.2.3",
// pre-release ["rc", "1"] and build "b.5"; "1.2" and "1.02.3" are invalid.
Result<host::SemanticVersion> parse_semantic_version(std::string_view text) {
  const auto invalid = [&] { return Fail("invalid version: " + std::string(text)); };
  const std::size_t plus = std::min(text.find('+'), text.size());
  const std::size_t minus = std::min(text.substr(0, plus).find('-'), plus);
  const std::string_view core = text.substr(0, minus);

  std::uint64_t parts[3] = {};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? core.find('.', at) : core.size();
    if (dot == std::string_view::npos) return invalid();
    const std::string_view number = core.substr(at, dot - at);
    if (!is_plain_number(number)) return invalid();
    const auto [next, ec] = std::from_chars(number.data(), number.data() + number.size(), parts[i]);
    // A number above 2^64 - 1 fails here.
    if (ec != std::errc()) return invalid();
    at = dot + 1;
  }
  host::SemanticVersion version{parts[0], parts[1], parts[2], {}, {}};
  if (minus < plus) {
    auto pre_release = split_identifiers(text.substr(minus + 1, plus - minus - 1), true);
    if (!pre_release) return invalid();
    version.pre_release = std::move(*pre_release);
  }
  if (plus < text.size()) {
    const std::string_view build = text.substr(plus + 1);
    // The build is checked but stored as a single string, and compare_semantic_versions never
    // reads it.
    if (!split_identifiers(build, false)) return invalid();
    version.build = std::string(build);
  }
  return version;
}

// Compares major, minor and patch, then the pre-release identifiers pairwise; the build text plays
// no part.
std::strong_ordering compare_semantic_versions(const host::SemanticVersion& a,
                                               const host::SemanticVersion& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      order != 0) {
    return order;
  }
  // A release ranks above its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // Empty compares as true against false, so 1.0.0 ranks above 1.0.0-alpha, and two empty
    // pre-releases are equal.
    return a.pre_release.empty() <=> b.pre_release.empty();
  }
  const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    const bool x_numeric = is_numeric(x);
    const bool y_numeric = is_numeric(y);
    std::strong_ordering order = std::strong_ordering::equal;
    if (x_numeric && y_numeric) {
      order = compare_numerals(x, y);
    } else if (x_numeric != y_numeric) {
      // A numeric identifier ranks below an alphanumeric one, so "1" < "alpha".
      order = x_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      // Non-numeric identifiers compare byte by byte in ASCII order, so "Z" < "a".
      order = x.compare(y) <=> 0;
    }
    if (order != 0) return order;
  }
  // When all shared identifiers are equal, the longer list ranks higher: alpha < alpha.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

// 32 by 32 pixels at four bytes each, which matches the array's size.
host::Icon default_window_icon() { return host::Icon{kDefaultWindowIconRgba, 32, 32}; }

host::AssetProvider embedded_assets() { return host::AssetProvider(embedded_asset_table()); }

// Takes the asset provider by value and moves it into the context.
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
  // The program's own version must parse; on failure panic is called with the parse error instead
  // of an error being returned.
  if (!version.ok()) panic(version.error());
  // Reuses the version parsed just above, so the package version and the version string cannot
  // disagree.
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
