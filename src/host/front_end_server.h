// The host's answer to a request that a web view makes under the application's own origin: a
// page load, a module import, a stylesheet, an image or a font, all from the embedded table.
// Both window hosts and the browser test host answer through here, so a page is served the
// same way everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "host/asset_provider.h"
#include "host/secure_random_buffer.h"

namespace zintrel::host {

// The markers the pages carry where the host puts a fresh nonce on every response. They are
// written as nonce attributes in the page sources (frontend/overlay.html).
inline constexpr std::string_view kScriptNoncePlaceholder = "__ZINTREL_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__ZINTREL_STYLE_NONCE__";
// And where it puts the web services' addresses (frontend/index.html's meta elements).
inline constexpr std::string_view kAccountServicePlaceholder = "__ZINTREL_ACCOUNT_SERVICE__";
inline constexpr std::string_view kRangeServicePlaceholder = "__ZINTREL_RANGE_SERVICE__";

struct FrontEndResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::vector<std::uint8_t> body;

  // The value of the first header with that exact name, or nothing.
  std::optional<std::string_view> header(std::string_view name) const;
};

// The web services the main window's page calls itself. The serving host hands their addresses
// to the page, and the policy's connect-src names them. Each is an origin without a trailing "/".
struct WebServices {
  std::string account;         // the product's account service (sign-in, status, tips)
  std::string password_range;  // the breached-password range service
};

// Where the front end is served from: the application origin as the web view sees it
// ("http://127.0.0.1:8123", no trailing "/"), the configured content security policy text
// that the pages extend, the web services the pages are told to call, and the generator the
// pages' nonces are drawn from.
struct FrontEndSite {
  std::string origin;
  std::string policy;
  WebServices services;
  std::shared_ptr<SecureRandomBuffer> nonces = std::make_shared<SecureRandomBuffer>();
};

// Answers one request URL (with or without the origin, query or fragment). A path that names no
// file is answered with the main window's page; only when that page cannot be produced does it
// answer 500 "asset not found: <path>". The two pages carry the extended policy header with
// nonces drawn for this response alone, and the services' addresses in place of their
// placeholders.
FrontEndResponse serve_front_end_request(const AssetProvider& assets, const FrontEndSite& site,
                                         std::string_view request_url);

// ---- The steps, for the hosts' tests and the benchmark. ----

// The requested path of a URL relative to the origin, as "p" of the fallbacks: cut at "?" or
// "#", origin and one trailing and one leading "/" removed, percent-decoded (invalid UTF-8
// becomes U+FFFD), "index.html" when nothing is left.
std::string requested_path(std::string_view origin, std::string_view request_url);

// "/" followed by the path's segments ("/" and "\" separate them; empty and "." segments are
// dropped, ".." stays, so a climbing path never names a table key).
std::string normalize_asset_key(std::string_view path);

struct ResolvedAsset {
  std::string_view key;  // the served key, lent from the table
  std::vector<std::uint8_t> bytes;
};
// Tries the key of `path`, then with ".html", then with "/index.html", then "/index.html".
std::optional<ResolvedAsset> resolve_asset(const AssetProvider& assets, std::string_view path);

// The content type of decoded bytes requested as `path`: a known file signature first (unless
// the path ends in ".svg"), then the path's extension; anything unknown is "text/html".
std::string_view content_type_for(std::span<const std::uint8_t> bytes, std::string_view path);

// Draws one nonce; the host draws them from the site's secure random buffer.
using NonceSource = std::function<Result<std::uint64_t>()>;
NonceSource nonce_source(SecureRandomBuffer& buffer);

// Replaces the services' placeholders in a page by the site's addresses, escaped for an HTML
// attribute value.
void fill_service_addresses(std::string& page, const WebServices& services);

struct PagePolicy {
  std::string page;    // the page text with every placeholder replaced by its nonce
  std::string policy;  // the "Content-Security-Policy" header value
};
// Replaces each placeholder in the page by a fresh nonce and adds the nonces and the page's
// policy sources (`hashes`, as page_csp_hashes gives them) to the configured policy. Fails only
// when a nonce cannot be drawn.
Result<PagePolicy> apply_page_policy(std::string_view page, std::string_view configured_policy,
                                     std::span<const CspHashSource> hashes,
                                     const NonceSource& nonces);

}  // namespace zintrel::host
