/*
 * Tests the application configuration that feeds the window host: the built app context, the
 * content security policy, the updater's public key, and semantic version parsing and ordering.
 * Expected values are fixed literals, so any change to the shipped configuration must be made in
 * both places. The policy test relies on the local directives() helper to split the policy text
 * into directive names.
 */
#include "config/app_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zintrel {
namespace {

// Splits a policy on "; " and keeps the first word of each piece. For "a b; c d", it finds "; " at
// 3, keeps "a" and moves to 5. The next search fails, so it keeps "c", start becomes 10 and the
// loop ends. Because the loop runs while start <= size, an empty policy or a trailing "; " adds
// one empty name.
std::vector<std::string> directives(const std::string& policy) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string::npos) end = policy.size();
    const std::string directive = policy.substr(start, end - start);
    names.push_back(directive.substr(0, directive.find(' ')));
    start = end + 2;
  }
  return names;
}

TEST(AppConfigTest, ContextCarriesIdentityWindowAndPackage) {
  // An empty asset set is enough here, because only fields that come from the built-in
  // configuration are checked.
  const host::AppContext context = build_app_context({});
  EXPECT_EQ(context.product_name, "zintrel-app");
  EXPECT_EQ(context.version, "1.14.3");
  EXPECT_EQ(context.identifier, "com.oskel.zintrel-app");

  ASSERT_EQ(context.windows.size(), 1u);
  const host::WindowConfig& window = context.windows[0];
  // A default-constructed WindowConfig supplies the host's defaults for the fields the app leaves
  // alone.
  const host::WindowConfig defaults;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Zintrel");
  EXPECT_EQ(window.width, 1000);
  EXPECT_EQ(window.height, 700);
  EXPECT_EQ(window.min_width, 820);
  EXPECT_EQ(window.min_height, 600);
  EXPECT_FALSE(window.decorations);
  // Everything else stays at the host's defaults.
  EXPECT_EQ(window.max_width, defaults.max_width);
  EXPECT_EQ(window.x, defaults.x);
  EXPECT_EQ(window.center, defaults.center);
  EXPECT_EQ(window.resizable, defaults.resizable);
  EXPECT_EQ(window.visible, defaults.visible);
  // These three are compared with literal values rather than with defaults, so they must stay at
  // exactly these values whatever the host's defaults become.
  EXPECT_EQ(window.zoom_hotkeys_enabled, false);
  EXPECT_EQ(window.use_https_scheme, false);
  EXPECT_EQ(window.devtools, std::nullopt);

  EXPECT_FALSE(context.security.dangerous_disable_asset_csp_modification);
  EXPECT_FALSE(context.security.freeze_prototype);
  EXPECT_EQ(context.security.pattern, "brownfield");
  EXPECT_EQ(context.security.content_security_policy,
            content_security_policy(kWindowHostIpcOrigin));

  ASSERT_EQ(context.updater.endpoints.size(), 1u);
  EXPECT_TRUE(context.updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(context.updater.endpoints[0].ends_with("releases/latest/download/latest.json"));
  EXPECT_EQ(context.updater.pubkey.size(), 152u);

  EXPECT_EQ(context.build.frontend_dist, "../dist");
  EXPECT_EQ(context.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                            "icons/128x128@2x.png",
                                                            "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_EQ(context.package_info.name, "zintrel-app");
  EXPECT_EQ(context.package_info.version, (host::SemanticVersion{1, 14, 3}));
  EXPECT_EQ(context.package_info.authors, "Oskel Marrow");
  EXPECT_EQ(context.package_info.description,
            "Real Windows tweaks with automatic one-click rollback");

  ASSERT_TRUE(context.default_window_icon.has_value());
  EXPECT_EQ(context.default_window_icon->width, 32u);
  EXPECT_EQ(context.default_window_icon->height, 32u);
  // A 32 by 32 icon with four RGBA bytes per pixel gives 32 * 32 * 4 = 4096 bytes.
  EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);
  // Referenced, not copied: every context points at the same pixels.
  EXPECT_EQ(context.default_window_icon->rgba.data(), default_window_icon().rgba.data());
}

TEST(AppConfigTest, PolicyHasNineDirectivesInOrder) {
  const std::string policy = content_security_policy(kWindowHostIpcOrigin);
  // Pinning the exact length catches any added or removed character that the prefix and suffix
  // checks below would miss.
  EXPECT_EQ(policy.size(), 268u);
  EXPECT_EQ(directives(policy), (std::vector<std::string>{
                                    "default-src", "script-src", "style-src", "img-src", "font-src",
                                    "connect-src", "object-src", "base-uri", "form-action"}));
  EXPECT_TRUE(
      policy.starts_with("default-src 'self'; script-src 'self'; "
                         "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
                         "font-src 'self'; connect-src ipc: http://ipc.localhost https://"));
  EXPECT_TRUE(policy.ends_with("; object-src 'none'; base-uri 'self'; form-action 'self'"));

  // Another host's IPC origin changes connect-src and nothing else.
  std::string other = content_security_policy("http://127.0.0.1:41234");
  // The other origin is swapped back for kWindowHostIpcOrigin. If the result equals the original
  // policy, the origin is the only thing that differs between the two.
  const std::size_t at = other.find("http://127.0.0.1:41234");
  ASSERT_NE(at, std::string::npos);
  other.replace(at, std::string("http://127.0.0.1:41234").size(), kWindowHostIpcOrigin);
  EXPECT_EQ(other, policy);

  // The built-in services are the ones connect-src names, and the program's context holds them.
  EXPECT_NE(policy.find(" https://apis.zintrel.test https://api.pwnedpasswords.com;"),
            std::string::npos)
      << policy;
  const host::WebServices builtin = builtin_web_services();
  EXPECT_EQ(builtin.account, "https://apis.zintrel.test");
  EXPECT_EQ(build_app_context(embedded_assets()).web_services.account, builtin.account);
  // A test host's own services take their place, and nothing else changes.
  EXPECT_EQ(content_security_policy(kWindowHostIpcOrigin,
                                    {"http://127.0.0.1:9000", "http://127.0.0.1:9001"}),
            std::string(policy).replace(policy.find(builtin.account),
                                        builtin.account.size() + 1 + builtin.password_range.size(),
                                        "http://127.0.0.1:9000 http://127.0.0.1:9001"));
}

TEST(AppConfigTest, UpdaterKeyDecodesToMinisignKey) {
  const auto key = decode_updater_public_key(default_updater_settings().pubkey);
  ASSERT_TRUE(key.ok()) << key.error();
  // The prefix "untrusted comment: minisign public key: " is 40 characters, and 16 hex digits of
  // the key id make 56.
  EXPECT_EQ(key->comment.size(), 56u);
  EXPECT_EQ(key->algorithm[0], 'E');
  EXPECT_EQ(key->algorithm[1], 'd');
  // The comment names the key id as sixteen hex digits of its little-endian value.
  std::string id;
  // Walking the eight key_id bytes from index 7 down to 0 prints the most significant byte first.
  // Stored bytes {0x01, 0, 0, 0, 0, 0, 0, 0} therefore give "0000000000000001".
  for (int i = 7; i >= 0; --i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", key->key_id[i]);
    id += hex;
  }
  EXPECT_EQ(key->comment, "untrusted comment: minisign public key: " + id);
}

TEST(AppConfigTest, UpdaterKeyRefusesOtherTexts) {
  const char* const cases[] = {
      "",             // empty
      "not base64!",  // not Base64
      "aGVsbG8K",     // one line, no key
      // two lines, but the key line holds 3 bytes
      "dW50cnVzdGVkIGNvbW1lbnQ6IHgKQUFBQQo=",
  };
  // Every text in the list must fail: empty, not Base64, a single line, or a key line too short to
  // be a key.
  for (const char* text : cases) {
    EXPECT_FALSE(decode_updater_public_key(text).ok()) << text;
  }
}

TEST(AppConfigTest, SemanticVersionParsing) {
  EXPECT_EQ(*parse_semantic_version("1.14.3"), (host::SemanticVersion{1, 14, 3}));
  EXPECT_EQ(*parse_semantic_version("0.0.10"), (host::SemanticVersion{0, 0, 10}));
  // Pre-release text after '-' is split on dots into identifiers, and text after '+' is kept whole
  // as build metadata.
  EXPECT_EQ(*parse_semantic_version("1.15.0-rc.1"), (host::SemanticVersion{1, 15, 0, {"rc", "1"}}));
  EXPECT_EQ(*parse_semantic_version("1.14.3-rc1"), (host::SemanticVersion{1, 14, 3, {"rc1"}}));
  EXPECT_EQ(*parse_semantic_version("1.0.0-x-y.0+build.007"),
            (host::SemanticVersion{1, 0, 0, {"x-y", "0"}, "build.007"}));
  EXPECT_EQ(*parse_semantic_version("2.0.0+exp"), (host::SemanticVersion{2, 0, 0, {}, "exp"}));
  // Rejected forms include a missing or extra component, leading zeros in numeric parts, empty
  // identifiers, characters outside the allowed set, a trailing space, and a component too large
  // to fit.
  for (const char* bad : {"", "1.14", "1.14.3.4", "1.14.x", "01.2.3", "1.-2.3", "+1.2.3", "1..3",
                          "1.2.3-", "1.2.3-rc..1", "1.2.3-01", "1.2.3-rc.", "1.2.3+", "1.2.3+a..b",
                          "1.2.3-r_c", "1.2.3 ", "1.2.3-rc+", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semantic_version(bad).ok()) << bad;
  }
}

// Each row is strictly below the next, so every pair is checked both ways.
TEST(AppConfigTest, SemanticVersionPrecedence) {
  const char* const ascending[] = {
      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta",   "1.0.0-beta.2",  "1.0.0-beta.11",
      "1.0.0-rc.1",   "1.0.0",         "1.14.2",
      "1.14.3-rc.1",  "1.14.3",        "1.15.0-rc.1",
      "1.15.0-rc.10", "1.15.0",        "2.0.0",
  };
  // All ordered pairs are compared, including each row with itself, and i <=> j gives the expected
  // less, equal or greater.
  for (std::size_t i = 0; i < std::size(ascending); ++i) {
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      const auto a = parse_semantic_version(ascending[i]);
      const auto b = parse_semantic_version(ascending[j]);
      ASSERT_TRUE(a.ok() && b.ok());
      EXPECT_EQ(compare_semantic_versions(*a, *b), i <=> j) << ascending[i] << " " << ascending[j];
    }
  }
  // Build metadata is ignored when ordering, so versions that differ only after '+' compare equal.
  EXPECT_EQ(compare_semantic_versions(*parse_semantic_version("1.0.0+a"),
                                      *parse_semantic_version("1.0.0+b")),
            std::strong_ordering::equal);
}

}  // namespace
}  // namespace zintrel
