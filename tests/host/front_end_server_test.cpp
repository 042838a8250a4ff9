// Serving the embedded front end: the build's real table, and small tables made here for the
// failure paths.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "config/embedded_assets.h"
#include "host/front_end_server.h"
#include "host/front_end_test_support.h"

namespace zintrel::host {
namespace {

// Compresses text as a stored asset is held, at quality 5 with the default window; the buffer
// starts at the encoder's worst-case size plus slack, size carries the real length back, and the
// vector is cut to it.
std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

// Serves the build's embedded table under the configured origin, its policy and the built-in
// service addresses, so each test sees the front end as the program does.
class EmbeddedFrontEndTest : public ::testing::Test {
 protected:
  // Prepends the origin, so path is whatever follows it; an empty path asks for the bare origin.
  FrontEndResponse get(std::string_view path) const {
    return serve_front_end_request(assets_, site_, std::string(kOrigin) + std::string(path));
  }
  // The one stored path that starts with `prefix` and ends with `suffix`.
  std::string stored_path(std::string_view prefix, std::string_view suffix) const {
    // Scans every stored path; a second match or none is recorded as a failure, and the last match
    // or an empty string is returned so the test can go on.
    std::string found;
    for (const auto& [path, stored] : assets_.list_stored_assets()) {
      if (path.starts_with(prefix) && path.ends_with(suffix)) {
        EXPECT_TRUE(found.empty()) << "two files match " << prefix << "*" << suffix;
        found = std::string(path);
      }
    }
    EXPECT_FALSE(found.empty()) << "no file matches " << prefix << "*" << suffix;
    return found;
  }
  std::string decoded(std::string_view key) const { return text_of(*assets_.read_asset(key)); }
  // The main page as it is served: the stored page with this site's service addresses.
  std::string served_index() const {
    std::string page = decoded("/index.html");
    fill_service_addresses(page, site_.services);
    return page;
  }

  AssetProvider assets_{embedded_asset_table()};
  FrontEndSite site_{std::string(kOrigin), content_security_policy(kOrigin),
                     builtin_web_services()};
};

TEST_F(EmbeddedFrontEndTest, HoldsEveryFileOfTheFrontEndAndEachFontItsStyleSheetNames) {
  const auto stored = assets_.list_stored_assets();
  ASSERT_FALSE(stored.empty());
  std::set<std::string> fonts;
  for (const auto& [path, bytes] : stored) {
    EXPECT_TRUE(assets_.read_asset(path).has_value()) << path;
    if (path.ends_with(".woff2")) fonts.emplace(path);
  }
  // The fonts are fetched only through the shared style sheet: it names each stored font, and
  // no font is stored that it does not name.
  const std::string faces = decoded(stored_path("/assets/window-", ".css"));
  std::set<std::string> named;
  // Captures the inside of each url(...) ending in .woff2; comparing the two sets checks both
  // directions, so a stored font the sheet never names fails just as a named font that is missing
  // does.
  const std::regex url("url\\(([^)]+\\.woff2)\\)");
  for (std::sregex_iterator it(faces.begin(), faces.end(), url), end; it != end; ++it) {
    named.emplace((*it)[1]);
  }
  EXPECT_FALSE(fonts.empty());
  EXPECT_EQ(named, fonts);
  for (std::string_view page : {"/index.html", "/overlay.html", "/favicon.png", "/logo-mark.png"}) {
    EXPECT_TRUE(assets_.read_asset(page).has_value()) << page;
  }
  // Lookup is exact: a change of case or an empty key finds nothing.
  EXPECT_FALSE(assets_.read_asset("/Index.html").has_value());
  EXPECT_FALSE(assets_.read_asset("").has_value());
}

TEST_F(EmbeddedFrontEndTest, PathsThatNameNoFileGetTheMainPageWithItsPolicy) {
  const std::string main_js = stored_path("/assets/main-", ".js");
  // Percent-encodes the first hyphen, so /assets/main-x.js becomes /assets/main%2Dx.js, which must
  // decode back to the stored script.
  std::string escaped = main_js;
  escaped.replace(escaped.find('-'), 1, "%2D");
  // The last case drops the eight characters of /assets/ and joins the rest with a backslash,
  // which must act as a separator; the traversal cases must fall back to the main page.
  const struct {
    std::string path;
    std::string served;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html?lang=en#top", "/index.html"},
      {"/Index.html", "/index.html"},
      {"/overlay", "/overlay.html"},
      {"/assets/", "/index.html"},
      {"/assets/missing-file.js", "/index.html"},
      {"/../index.html", "/index.html"},
      {"/assets/../../../etc/passwd", "/index.html"},
      {"/assets/..%2F..%2Fetc%2Fpasswd", "/index.html"},
      {escaped, main_js},
      {"/assets\\" + main_js.substr(8), main_js},
  };
  const std::string index = served_index();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FrontEndResponse response = get(c.path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), kOrigin);
    if (c.served == "/index.html") {
      EXPECT_EQ(text_of(response.body), index);
      EXPECT_EQ(response.header("Content-Type"), "text/html");
      EXPECT_TRUE(response.header("Content-Security-Policy").has_value());
    } else if (c.served != "/overlay.html") {
      EXPECT_EQ(text_of(response.body), decoded(c.served));
    }
  }
  EXPECT_EQ(get("/overlay").header("Content-Type"), "text/html");
}

TEST_F(EmbeddedFrontEndTest, FilesAreTypedBySignatureThenExtensionAndCarryNoPolicy) {
  const struct {
    std::string path;
    std::string type;
  } cases[] = {
      {stored_path("/assets/main-", ".js"), "text/javascript"},
      {stored_path("/assets/window-", ".js"), "text/javascript"},
      {stored_path("/assets/main-", ".css"), "text/css"},
      {stored_path("/assets/inter-latin-wght", ".woff2"), "application/font-woff"},
      {"/favicon.png", "image/png"},
      {"/logo-mark.png", "image/png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FrontEndResponse response = get(c.path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.header("Content-Type"), c.type);
    EXPECT_FALSE(response.header("Content-Security-Policy").has_value());
    EXPECT_EQ(text_of(response.body), decoded(c.path));
  }
}

TEST_F(EmbeddedFrontEndTest, TheMainPageGetsTheScriptDigestsAndNoNonce) {
  const FrontEndResponse response = get("/index.html");
  const std::string policy(*response.header("Content-Security-Policy"));
  // One digest per stored script, so adding a chunk to the build changes the expected count.
  const auto hashes = assets_.page_csp_hashes("/index.html");
  std::size_t scripts = 0;
  for (const auto& [path, stored] : assets_.list_stored_assets()) scripts += path.ends_with(".js");
  ASSERT_EQ(hashes.size(), scripts);
  std::string script_src = "script-src 'self'";
  for (const CspHashSource& hash : hashes) {
    EXPECT_EQ(hash.kind, CspHashKind::script);
    // 53 characters: the quote and sha256- prefix take 8, the base64 of a 32-byte digest takes 44,
    // and the closing quote takes 1.
    EXPECT_EQ(hash.source.size(), 53u);
    script_src += " " + std::string(hash.source);
  }
  // The trailing semicolon shows the digests end the script-src directive; the main page's scripts
  // are admitted by digest, so no nonce appears in its policy.
  EXPECT_NE(policy.find(script_src + ";"), std::string::npos) << policy;
  EXPECT_NE(policy.find("; style-src 'self' 'unsafe-inline'; "), std::string::npos) << policy;
  EXPECT_EQ(policy.find("nonce"), std::string::npos);
  EXPECT_EQ(text_of(response.body), served_index());
}

TEST_F(EmbeddedFrontEndTest, TheMainPageIsHandedTheSitesServiceAddresses) {
  const std::string body = text_of(get("/index.html").body);
  EXPECT_NE(body.find(R"(name="zintrel-account-service" content="https://apis.zintrel.test")"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find(R"(name="zintrel-range-service" content="https://api.pwnedpasswords.com")"),
            std::string::npos)
      << body;
  // Nothing beginning with __ZINTREL_, the prefix of the placeholders, may be left in the page.
  EXPECT_EQ(body.find("__ZINTREL_"), std::string::npos);

  // Another site's addresses, escaped so that none can leave its attribute.
  std::string page =
      "a=\"__ZINTREL_ACCOUNT_SERVICE__\" r=\"__ZINTREL_RANGE_SERVICE__\" "
      "again=\"__ZINTREL_ACCOUNT_SERVICE__\"";
  // Every occurrence is filled, not just the first, and characters that could close the attribute
  // or start markup become entities: /"><b>& turns into /&quot;&gt;&lt;b&gt;&amp;.
  fill_service_addresses(page, {"http://127.0.0.1:9/\"><b>&", "http://127.0.0.1:10"});
  EXPECT_EQ(page,
            "a=\"http://127.0.0.1:9/&quot;&gt;&lt;b&gt;&amp;\" r=\"http://127.0.0.1:10\" "
            "again=\"http://127.0.0.1:9/&quot;&gt;&lt;b&gt;&amp;\"");
}

TEST_F(EmbeddedFrontEndTest, EachOverlayResponseDrawsANonceThatMatchesItsStyleElement) {
  const std::regex attribute("<style nonce=\"([0-9]+)\">");
  const std::regex source("style-src 'self' 'unsafe-inline' 'nonce-([0-9]+)'(;|$)");
  std::vector<std::string> nonces;
  // Two requests, so the test sees that the nonce is drawn per response and is not fixed for the
  // page.
  for (int i = 0; i < 2; ++i) {
    const FrontEndResponse response = get("/overlay.html");
    const std::string page = text_of(response.body);
    const std::string policy(*response.header("Content-Security-Policy"));
    std::smatch in_page, in_policy;
    ASSERT_TRUE(std::regex_search(page, in_page, attribute)) << page;
    ASSERT_TRUE(std::regex_search(policy, in_policy, source)) << policy;
    EXPECT_EQ(in_page[1], in_policy[1]);
    EXPECT_EQ(page.find(kStyleNoncePlaceholder), std::string::npos);
    nonces.push_back(in_page[1]);
  }
  EXPECT_NE(nonces[0], nonces[1]);
}

TEST(PagePolicyTest, AddsNoncesAndDigestsToTheirDirectives) {
  const CspHashSource hashes[] = {{CspHashKind::script, "'sha256-a'"},
                                  {CspHashKind::style, "'sha256-b'"}};
  // Counting from 7 makes the draw order visible: the script placeholder takes 7 although a style
  // one comes first in the page, then the two style placeholders take 8 and 9 in page order.
  std::uint64_t next = 7;
  const NonceSource counting = [&]() -> Result<std::uint64_t> { return next++; };
  const std::string page =
      "<style nonce=\"__ZINTREL_STYLE_NONCE__\"></style>"
      "<script nonce=\"__ZINTREL_SCRIPT_NONCE__\"></script>"
      "<style nonce=\"__ZINTREL_STYLE_NONCE__\"></style>";
  // A repeated directive replaces the first; one that is missing is created with 'self'.
  auto result = apply_page_policy(page, "default-src 'self';  script-src 'none' ; script-src x",
                                  hashes, counting);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->page,
            "<style nonce=\"8\"></style><script nonce=\"7\"></script><style nonce=\"9\"></style>");
  // script-src and style-src each gain 'self', their nonces in draw order and then the digests of
  // their kind, and the stray spaces around separators are dropped.
  EXPECT_EQ(result->policy,
            "default-src 'self'; script-src x 'self' 'nonce-7' 'sha256-a'; "
            "style-src 'self' 'nonce-8' 'nonce-9' 'sha256-b'");

  // A nonce source that fails makes the whole call fail, even with an empty policy.
  const NonceSource broken = []() -> Result<std::uint64_t> { return Fail("no entropy"); };
  EXPECT_FALSE(apply_page_policy(page, "", hashes, broken).ok());
}

// A PNG or WOFF2 signature, or a doctype after leading whitespace, wins over any extension; other
// bytes fall to the extension, matched case-sensitively, so .JS and a name with no extension both
// get text/html.
TEST(ContentTypeTest, SignatureDecidesBeforeTheExtension) {
  const struct {
    std::string bytes;
    std::string path;
    std::string type;
  } cases[] = {
      {"\x89PNG\r\n\x1a\nrest", "a.js", "image/png"},
      {std::string("wOF2\x00\x01\x00\x00", 8) + "x", "font.bin", "application/font-woff"},
      {"\n  <!doctype html><p>", "page.js", "text/html"},
      {"<html>", "x.svg", "image/svg+xml"},
      {"<abbr>", "x.css", "text/css"},
      {"body{}", "x.css", "text/css"},
      {"export {}", "x.mjs", "text/javascript"},
      {"{}", "x.json", "application/json"},
      {"plain", "x.txt", "text/plain"},
      {"plain", "x.JS", "text/html"},
      {"plain", "noextension", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A view over the string's bytes; the WOFF2 case builds its string with an explicit length so
    // its embedded zero bytes are kept.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                              c.bytes.size());
    EXPECT_EQ(content_type_for(bytes, c.path), c.type);
  }
}

// A table of one file: with a single slot every key lands on it, so any hash key works.
struct OneFileTable {
  // The table's spans point at this object's own members, so it must stay where it was built for
  // as long as an AssetProvider reads its table_.
  explicit OneFileTable(std::string path, std::vector<std::uint8_t> stored)
      : path_(std::move(path)), stored_(std::move(stored)) {
    file_ = {path_, stored_};
    table_.files = {42, std::span(&pair_, 1), std::span(&file_, 1)};
  }
  std::string path_;
  std::vector<std::uint8_t> stored_;
  EmbeddedFile file_;
  DisplacementPair pair_{};
  AssetTable table_;
};

TEST(AssetProviderTest, ABrokenStreamReadsAsAMissingFile) {
  // 10000 'z' plus "end" decodes to 10003 bytes, and two reads must give equal results.
  std::vector<std::uint8_t> stream = brotli(std::string(10000, 'z') + "end");
  OneFileTable whole("/a.txt", stream);
  const AssetProvider provider(whole.table_);
  ASSERT_EQ(provider.read_asset("/a.txt"), provider.read_asset("/a.txt"));
  EXPECT_EQ(provider.read_asset("/a.txt")->size(), 10003u);
  // Every key lands on the single slot, so this miss shows the stored path is compared as well.
  EXPECT_FALSE(provider.read_asset("/b.txt").has_value());

  // Half a stream, four bytes of garbage and a provider with no table all read as absent.
  stream.resize(stream.size() / 2);
  OneFileTable cut("/a.txt", stream);
  EXPECT_FALSE(AssetProvider(cut.table_).read_asset("/a.txt").has_value());
  OneFileTable garbage("/a.txt", {0xff, 0xff, 0xff, 0xff});
  EXPECT_FALSE(AssetProvider(garbage.table_).read_asset("/a.txt").has_value());
  EXPECT_FALSE(AssetProvider().read_asset("/index.html").has_value());
}

TEST(FrontEndServerTest, AMissingMainPageIsA500NamingThePath) {
  OneFileTable only_icon("/favicon.png", brotli("\x89PNG\r\n\x1a\n"));
  const AssetProvider provider(only_icon.table_);
  const FrontEndSite site{"zintrel://localhost", "default-src 'self'"};

  EXPECT_EQ(serve_front_end_request(provider, site, "zintrel://localhost/favicon.png").status, 200);
  const FrontEndResponse missing =
      serve_front_end_request(provider, site, "zintrel://localhost/settings/");
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(missing.header("Content-Type"), "text/plain");
  EXPECT_EQ(missing.header("Access-Control-Allow-Origin"), "zintrel://localhost");
  EXPECT_EQ(text_of(missing.body), "asset not found: settings");
  // A URL of another origin names no path at all.
  EXPECT_EQ(text_of(serve_front_end_request(provider, site, "https://example.com/x").body),
            "asset not found: index.html");
}

// Most paths need neither decoding nor normalizing and are looked up as the URL writes them;
// the others must come out exactly as their decoded, normalized form. A 500 names p.
TEST(FrontEndServerTest, PathsAreDecodedAndNormalizedBeforeTheLookup) {
  // Doubled slashes, dot segments, backslashes, a query or fragment, and %74 for t all reach the
  // file; .. is never resolved, so that case fails with the raw path; %2F decodes to a slash that
  // names nothing, and // leaves an empty path, which asks for index.html.
  const struct {
    std::string stored;
    std::string path;  // after the origin
    std::string body;
  } cases[] = {
      {"/docs/a.txt", "/docs/a.txt", "a"},
      {"/docs/a.txt", "/docs//a.txt/", "a"},
      {"/docs/a.txt", "/./docs/./a.txt/.", "a"},
      {"/docs/a.txt", "\\docs\\a.txt", "a"},
      {"/docs/a.txt", "docs/a.txt?v=2#top", "a"},
      {"/docs/a.txt", "/docs/a.tx%74", "a"},
      {"/docs/a.txt", "/docs/a", "asset not found: docs/a"},
      {"/docs/a.txt", "/docs/../docs/a.txt", "asset not found: docs/../docs/a.txt"},
      {"/docs/a.txt", "/%2F", "asset not found: /"},
      {"/docs/a.txt", "//", "asset not found: index.html"},
      {"/caf\xc3\xa9/menu.txt", "/caf\xc3\xa9/menu.txt", "a"},
      {"/caf\xc3\xa9/menu.txt", "/caf%C3%A9%2fmenu.txt", "a"},
      {"/caf\xc3\xa9/menu.txt", "/caf%c3%a9//menu.txt", "a"},
      {"/caf\xc3\xa9/menu.txt", "/caf\xe9/menu.txt", "asset not found: caf\xef\xbf\xbd/menu.txt"},
      {"/caf\xc3\xa9/menu.txt", "/caf%E9/menu.txt", "asset not found: caf\xef\xbf\xbd/menu.txt"},
      {"/caf\xc3\xa9/menu.txt", "/caf%zz/menu.txt", "asset not found: caf%zz/menu.txt"},
  };
  const FrontEndSite site{"zintrel://localhost", "default-src 'self'"};
  // A byte that is not valid UTF-8, raw or escaped, appears in the message as the replacement
  // character, while the malformed escape %zz is kept as written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case gets its own table holding its stored path and the compressed body "a", so a 200
    // shows the request resolved to that one file.
    OneFileTable table(c.stored, brotli("a"));
    const AssetProvider provider(table.table_);
    const FrontEndResponse response =
        serve_front_end_request(provider, site, "zintrel://localhost" + c.path);
    EXPECT_EQ(response.status, c.body == "a" ? 200 : 500);
    EXPECT_EQ(text_of(response.body), c.body);
  }
}

}  // namespace
}  // namespace zintrel::host
