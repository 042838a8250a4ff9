#include "host/front_end_server.h"

#include <algorithm>
#include <array>
#include <deque>

#include "common/hex.h"
#include "common/text.h"
#include "common/utf.h"

namespace zintrel::host {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// RFC 3986 percent-decoding; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_digit_value(text[i + 1]);
      const int lo = hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Whether percent-decoding and reading as UTF-8 leave `path` as it is: it has no "%" and only
// ASCII bytes, as every path the pages themselves request does.
bool decodes_to_itself(std::string_view path) {
  unsigned char bits = 0;
  for (const char c : path) bits |= static_cast<unsigned char>(c);  // no early exit: vectorised
  return bits < 0x80 && path.find('%') == std::string_view::npos;
}

// Whether `key` is already the table key of the path after its "/": segments that are neither
// empty nor ".", and no "\".
bool is_normal_key(std::string_view key) {
  if (!key.starts_with('/') || key.find('\\') != std::string_view::npos) return false;
  for (std::size_t at = 1; at <= key.size();) {
    std::size_t end = key.find('/', at);
    if (end == std::string_view::npos) end = key.size();
    const std::string_view segment = key.substr(at, end - at);
    if (segment.empty() || segment == ".") return false;
    at = end + 1;
  }
  return true;
}

// The requested path p of a URL (see requested_path) and the same text with a "/" before it,
// which is p's table key whenever p is in normal form. For the paths the pages request (no "%",
// only ASCII) both are lent from the URL, so nothing is copied.
class RequestPath {
 public:
  RequestPath(std::string_view origin, std::string_view request_url) {
    // Two scans for one character each: find_first_of("?#") scans its set once per character.
    std::string_view path =
        request_url.substr(0, std::min(request_url.find('?'), request_url.find('#')));
    path = path.starts_with(origin) ? path.substr(origin.size()) : std::string_view();
    if (path.ends_with('/')) path.remove_suffix(1);
    if (!decodes_to_itself(path)) {
      decoded_ = utf8_lossy_per_byte(percent_decode(path));
      path = decoded_;
    }
    if (path.empty() || path == "/") {
      slashed_ = "/index.html";
    } else if (path.starts_with('/')) {
      slashed_ = path;
    } else {
      decoded_ = "/" + std::string(path);  // `path` may view decoded_: the new text comes first
      slashed_ = decoded_;
    }
  }
  // slashed_ may point into decoded_.
  RequestPath(const RequestPath&) = delete;
  RequestPath& operator=(const RequestPath&) = delete;

  std::string_view path() const { return slashed_.substr(1); }
  std::string_view slashed() const { return slashed_; }

 private:
  std::string decoded_;       // only for a path that had to be decoded or given its "/"
  std::string_view slashed_;  // "/" followed by p
};

// The fallbacks, from the table key of p.
std::optional<ResolvedAsset> resolve_key(const AssetProvider& assets, std::string_view key) {
  const auto found = [&](std::string_view candidate) -> std::optional<ResolvedAsset> {
    const EmbeddedFile* file = assets.find_asset(candidate);
    if (file == nullptr) return std::nullopt;
    auto bytes = decode_brotli_stream(file->stored);
    if (!bytes) return std::nullopt;
    return ResolvedAsset{file->path, std::move(*bytes)};
  };
  // The fallback keys are made only when the request's own key names no file.
  if (auto asset = found(key)) return asset;
  if (auto asset = found(std::string(key) + ".html")) return asset;
  if (auto asset = found(std::string(key) + "/index.html")) return asset;
  return found("/index.html");
}

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

struct Signature {
  std::string_view prefix;
  std::string_view type;
};
using namespace std::string_view_literals;
constexpr std::array kSignatures = {
    Signature{"\x89PNG\r\n\x1a\n"sv, "image/png"},
    Signature{"wOF2\x00\x01\x00\x00"sv, "application/font-woff"},
    Signature{"wOFF\x00\x01\x00\x00"sv, "application/font-woff"},
    Signature{"\xff\xd8\xff"sv, "image/jpeg"},
    Signature{"GIF87a"sv, "image/gif"},
    Signature{"GIF89a"sv, "image/gif"},
    Signature{"%PDF-"sv, "application/pdf"},
    Signature{"PK\x03\x04"sv, "application/zip"},
    Signature{"MZ"sv, "application/x-msdownload"},
    Signature{"#!"sv, "text/x-shellscript"},
    Signature{"<?xml"sv, "text/xml"},
};

constexpr std::array<std::string_view, 17> kHtmlStarts = {"<!DOCTYPE HTML",
                                                          "<HTML",
                                                          "<HEAD",
                                                          "<SCRIPT",
                                                          "<IFRAME",
                                                          "<H1",
                                                          "<DIV",
                                                          "<FONT",
                                                          "<TABLE",
                                                          "<A",
                                                          "<STYLE",
                                                          "<TITLE",
                                                          "<B",
                                                          "<BODY",
                                                          "<BR",
                                                          "<P",
                                                          "<!--"};

bool looks_like_html(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && std::string_view("\t\n\f\r ").find(static_cast<char>(bytes[at])) !=
                                  std::string_view::npos) {
    ++at;
  }
  const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + at, bytes.size() - at);
  return std::any_of(kHtmlStarts.begin(), kHtmlStarts.end(), [&](std::string_view start) {
    if (rest.size() <= start.size()) return false;
    const char after = rest[start.size()];
    return equals_ignoring_ascii_case(rest.substr(0, start.size()), start) &&
           (after == '>' || after == ' ');
  });
}

std::optional<std::string_view> type_by_signature(std::span<const std::uint8_t> bytes) {
  for (const Signature& signature : kSignatures) {
    if (starts_with_bytes(bytes, signature.prefix)) return signature.type;
  }
  if (looks_like_html(bytes)) return "text/html";
  return std::nullopt;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};
constexpr std::array kExtensionTypes = {
    ExtensionType{"css", "text/css"},
    ExtensionType{"less", "text/css"},
    ExtensionType{"sass", "text/css"},
    ExtensionType{"styl", "text/css"},
    ExtensionType{"csv", "text/csv"},
    ExtensionType{"html", "text/html"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"jsonld", "application/ld+json"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"bin", "application/octet-stream"},
    ExtensionType{"rtf", "application/rtf"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"txt", "text/plain"},
};

// A policy as its directives, in the order first seen; a later directive of the same name
// replaces the earlier one's sources. The words are views into the configured policy text and
// into `added`, which holds the sources made for one response.
struct Directive {
  std::string_view name;
  std::vector<std::string_view> sources;
};
struct Policy {
  std::vector<Directive> directives;
  std::deque<std::string> added;  // a deque: growing it moves no string a view points into
};

Policy parse_policy(std::string_view text) {
  Policy policy;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = trim_ascii_whitespace(text.substr(start, end - start));
    start = end + 1;
    Directive directive;
    for (std::size_t at = 0; at <= piece.size();) {
      std::size_t space = piece.find(' ', at);
      if (space == std::string_view::npos) space = piece.size();
      if (space > at) {
        const std::string_view word = piece.substr(at, space - at);
        if (directive.name.empty()) {
          directive.name = word;
        } else {
          directive.sources.push_back(word);
        }
      }
      at = space + 1;
    }
    if (directive.name.empty()) continue;
    auto same = std::find_if(policy.directives.begin(), policy.directives.end(),
                             [&](const Directive& d) { return d.name == directive.name; });
    if (same != policy.directives.end()) {
      same->sources = std::move(directive.sources);
    } else {
      policy.directives.push_back(std::move(directive));
    }
  }
  return policy;
}

std::string write_policy(const Policy& policy) {
  std::string out;
  for (const Directive& directive : policy.directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (std::string_view source : directive.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

// Replaces each placeholder in `page` by a fresh nonce, then extends the directive.
Status add_nonces_and_hashes(std::string& page, Policy& policy, std::string_view directive,
                             std::string_view placeholder,
                             const std::vector<std::string_view>& hashes,
                             const NonceSource& nonces) {
  std::vector<std::string_view> nonce_sources;
  for (std::size_t at = page.find(placeholder); at != std::string::npos;
       at = page.find(placeholder, at)) {
    auto nonce = nonces();
    if (!nonce.ok()) return Fail(std::move(nonce).error());
    const std::string text = std::to_string(*nonce);
    page.replace(at, placeholder.size(), text);
    at += text.size();
    nonce_sources.push_back(policy.added.emplace_back("'nonce-" + text + "'"));
  }
  if (nonce_sources.empty() && hashes.empty()) return Ok();

  auto entry = std::find_if(policy.directives.begin(), policy.directives.end(),
                            [&](const Directive& d) { return d.name == directive; });
  if (entry == policy.directives.end()) {
    policy.directives.push_back({directive, {}});
    entry = std::prev(policy.directives.end());
  }
  auto& sources = entry->sources;
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
    sources.emplace_back("'self'");
  }
  sources.insert(sources.end(), nonce_sources.begin(), nonce_sources.end());
  sources.insert(sources.end(), hashes.begin(), hashes.end());
  return Ok();
}

void add_header(FrontEndResponse& response, std::string name, std::string value) {
  response.headers.emplace_back(std::move(name), std::move(value));
}

FrontEndResponse failure_response(const FrontEndSite& site, std::string_view text) {
  FrontEndResponse response;
  response.status = 500;
  add_header(response, "Content-Type", "text/plain");
  add_header(response, "Access-Control-Allow-Origin", site.origin);
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace

std::optional<std::string_view> FrontEndResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string requested_path(std::string_view origin, std::string_view request_url) {
  return std::string(RequestPath(origin, request_url).path());
}

std::string normalize_asset_key(std::string_view path) {
  std::string key;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(at, end - at);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    at = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

std::optional<ResolvedAsset> resolve_asset(const AssetProvider& assets, std::string_view path) {
  return resolve_key(assets, normalize_asset_key(path));
}

std::string_view content_type_for(std::span<const std::uint8_t> bytes, std::string_view path) {
  if (!ends_with(path, ".svg")) {
    if (const auto type = type_by_signature(bytes); type && *type != "text/plain") return *type;
  }
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const ExtensionType& entry : kExtensionTypes) {
    if (entry.extension == extension) return entry.type;
  }
  return "text/html";
}

NonceSource nonce_source(SecureRandomBuffer& buffer) {
  return [&buffer]() -> Result<std::uint64_t> {
    auto nonce = buffer.next();
    if (!nonce.ok()) return Fail("could not draw a nonce: " + nonce.error());
    return nonce;
  };
}

Result<PagePolicy> apply_page_policy(std::string_view page, std::string_view configured_policy,
                                     std::span<const CspHashSource> hashes,
                                     const NonceSource& nonces) {
  PagePolicy out{utf8_lossy_per_byte(page), {}};
  Policy policy = parse_policy(configured_policy);
  std::vector<std::string_view> scripts;
  std::vector<std::string_view> styles;
  for (const CspHashSource& hash : hashes) {
    (hash.kind == CspHashKind::script ? scripts : styles).push_back(hash.source);
  }
  if (auto added = add_nonces_and_hashes(out.page, policy, "script-src", kScriptNoncePlaceholder,
                                         scripts, nonces);
      !added.ok()) {
    return Fail(std::move(added).error());
  }
  if (auto added = add_nonces_and_hashes(out.page, policy, "style-src", kStyleNoncePlaceholder,
                                         styles, nonces);
      !added.ok()) {
    return Fail(std::move(added).error());
  }
  out.policy = write_policy(policy);
  return out;
}

void fill_service_addresses(std::string& page, const WebServices& services) {
  const std::pair<std::string_view, const std::string&> fills[] = {
      {kAccountServicePlaceholder, services.account},
      {kRangeServicePlaceholder, services.password_range},
  };
  for (const auto& [placeholder, address] : fills) {
    std::string escaped;
    for (char c : address) {
      switch (c) {
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
      }
    }
    for (std::size_t at = page.find(placeholder); at != std::string::npos;
         at = page.find(placeholder, at + escaped.size())) {
      page.replace(at, placeholder.size(), escaped);
    }
  }
}

FrontEndResponse serve_front_end_request(const AssetProvider& assets, const FrontEndSite& site,
                                         std::string_view request_url) {
  const RequestPath request(site.origin, request_url);
  const std::string_view path = request.path();
  // A path in normal form needs no key of its own: it is one already, with its "/".
  auto asset = is_normal_key(request.slashed()) ? resolve_key(assets, request.slashed())
                                                : resolve_asset(assets, path);
  if (!asset) return failure_response(site, "asset not found: " + std::string(path));

  FrontEndResponse response;
  response.headers.reserve(3);
  add_header(response, "Access-Control-Allow-Origin", site.origin);
  add_header(response, "Content-Type", std::string(content_type_for(asset->bytes, path)));
  if (!ends_with(asset->key, ".html")) {
    response.body = std::move(asset->bytes);
    return response;
  }
  const std::string_view page(reinterpret_cast<const char*>(asset->bytes.data()),
                              asset->bytes.size());
  const std::vector<CspHashSource> hashes = assets.page_csp_hashes(asset->key);
  if (!site.nonces) return failure_response(site, "could not draw a nonce: no generator");
  auto policy = apply_page_policy(page, site.policy, hashes, nonce_source(*site.nonces));
  if (!policy.ok()) return failure_response(site, policy.error());
  add_header(response, "Content-Security-Policy", std::move(policy->policy));
  fill_service_addresses(policy->page, site.services);
  response.body.assign(policy->page.begin(), policy->page.end());
  return response;
}

}  // namespace zintrel::host
