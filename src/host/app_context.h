// What the window host needs to run the application: the built-in configuration with its
// package information, icons and the embedded front-end files. The values are constant data
// built into the program; the host reads them and never changes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/asset_provider.h"
#include "host/front_end_server.h"

namespace zintrel::host {

// An image of 4 bytes per pixel (red, green, blue, alpha), rows from the top. The pixels are
// the program's own constant data, referenced rather than copied.
struct Icon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class ScrollBarStyle { standard, fluent_overlay };

// The host's record of one window. Sizes are logical pixels; the host converts them with the
// display's scale factor. Members left unset take the host's own choice.
struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::optional<std::string> title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool decorations = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool create = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool shadow = true;
  bool fullscreen = false;
  bool maximized = false;
  bool drag_drop_enabled = true;
  std::optional<bool> devtools;
  bool zoom_hotkeys_enabled = false;
  bool use_https_scheme = false;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool visible_on_all_workspaces = false;
  bool incognito = false;
  bool javascript_disabled = false;
  bool browser_extensions_enabled = false;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  bool disable_input_accessory_view = false;
  bool general_autofill_enabled = true;
  bool allow_link_preview = true;
};

struct SecurityConfig {
  // The content security policy of the pages, before the host adds its nonces and the hashes
  // of the page's scripts. Its connect-src names the window host's IPC origin; a host that
  // serves its IPC elsewhere builds the same policy for its own origin.
  std::string content_security_policy;
  // When set, the host would send the policy unchanged, without nonces and hashes.
  bool dangerous_disable_asset_csp_modification = false;
  bool freeze_prototype = false;
  // The name of the host's one IPC pattern, handed to the page script.
  std::string pattern = "brownfield";
};

// Where the updater looks for releases and the key their signatures must verify against.
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of a minisign public-key file
};

// major.minor.patch, then the dot-separated pre-release identifiers ("rc.1" is {"rc", "1"}) and
// the build metadata, which takes no part in ordering.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::string build;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct BuildConfig {
  std::string frontend_dist;  // relative to the configuration's folder
  std::string dev_url;
};

struct AppContext {
  std::string identifier;  // the bundle identifier, also the data folder's name
  std::string product_name;
  std::string version;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  WebServices web_services;
  UpdaterSettings updater;
  BuildConfig build;
  std::vector<std::string> bundle_icons;
  PackageInfo package_info;
  std::optional<Icon> default_window_icon;
  // The embedded front end, read-only for the life of the process.
  AssetProvider assets;
};

}  // namespace zintrel::host
