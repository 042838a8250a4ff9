// The built-in application configuration: identity, the window `main`, the content security
// policy, the update feed, the package information and the default window icon. All of it is
// constant data fixed when the program is built; only the window application builds it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "host/app_context.h"

namespace zintrel {

inline constexpr std::string_view kProductName = "zintrel-app";

// The origin under which the window host carries the pages' IPC.
inline constexpr std::string_view kWindowHostIpcOrigin = "http://ipc.localhost";

// The product's account service and the public breached-password range service. The program
// always uses these; only the browser test host puts services of its own in their place.
host::WebServices builtin_web_services();

// The policy text of the pages, before the host adds nonces and script hashes; connect-src
// names `ipc_origin`, the serving host's own IPC origin, and otherwise only the two services.
std::string content_security_policy(std::string_view ipc_origin,
                                    const host::WebServices& services = builtin_web_services());

// The window the host creates at start-up.
host::WindowConfig main_window_config();

// The release feed and the public key update signatures must verify against.
host::UpdaterSettings default_updater_settings();

// The public key carried in UpdaterSettings::pubkey: the Base64 of a two-line key file whose
// second line is the Base64 of the algorithm id, the key id and the Ed25519 key.
struct UpdaterPublicKey {
  std::string comment;  // the first line, without its line feed
  std::array<std::uint8_t, 2> algorithm{};
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};
[[nodiscard]] Result<UpdaterPublicKey> decode_updater_public_key(std::string_view pubkey);

// "1.14.3", "1.15.0-rc.1" or "1.15.0+build.7" as a semantic version: three decimal numbers
// without leading zeros, then optionally "-" and dot-separated pre-release identifiers (a
// numeric one without a leading zero) and "+" and dot-separated build identifiers, each made of
// ASCII letters, digits and hyphens; fails for anything else.
[[nodiscard]] Result<host::SemanticVersion> parse_semantic_version(std::string_view text);

// Semantic-version precedence: major, minor, patch, then a release above any of its
// pre-releases, pre-releases identifier by identifier (numbers numerically and below words,
// words in ASCII order, a longer list above its own prefix). Build metadata is ignored, so two
// versions may compare equal without being ==.
std::strong_ordering compare_semantic_versions(const host::SemanticVersion& a,
                                               const host::SemanticVersion& b);

// The 32 x 32 default window icon.
host::Icon default_window_icon();

// The embedded front end, over the table the build generated from its output.
host::AssetProvider embedded_assets();

// The whole application context, around the embedded files handed in. Runs on the thread
// start-up creates for it; a failed parse of a built-in constant panics.
host::AppContext build_app_context(host::AssetProvider assets);

}  // namespace zintrel
