/*
 * Builds the command-access table once and answers every access question from it. A Resolver
 * appends one CommandGrant per key, stamped with whichever window label was set last, from the
 * host's built-in default areas, the application's permission manifest and fixed lists of extra
 * operations. resolve_capabilities runs it for "main" and then "hud", so each key's grants list
 * main's first. resolved_commands caches the table in a function-local static. matching_grants,
 * check_command_access and check_opener_url only read it; the opener check compares URLs against
 * the scope's prefix patterns.
 */
#include "config/command_access.h"

#include <array>
#include <span>

#include "config/command_permissions.h"

namespace zintrel::config {
namespace {

using namespace std::string_view_literals;

// The default sets of the host's built-in areas, in the order `core:default` lists them. The
// window area's holds only what queries a window, plus the double-press toggle; everything
// that closes, minimises, maximises, moves, resizes or drags a window is outside it.
struct HostArea {
  // The area as it appears between "plugin:" and "|" in every key built from it.
  std::string_view name;
  // Views one of the constexpr arrays below, which live for the whole program, so the span never
  // dangles.
  std::span<const std::string_view> default_operations;
};

constexpr std::array kPathDefaults{"basename"sv, "dirname"sv,   "extname"sv, "is_absolute"sv,
                                   "join"sv,     "normalize"sv, "resolve"sv, "resolve_directory"sv};
constexpr std::array kEventDefaults{"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};
constexpr std::array kWindowDefaults{"activity_name"sv,
                                     "available_monitors"sv,
                                     "current_monitor"sv,
                                     "cursor_position"sv,
                                     "get_all_windows"sv,
                                     "inner_position"sv,
                                     "inner_size"sv,
                                     "internal_toggle_maximize"sv,
                                     "is_always_on_top"sv,
                                     "is_closable"sv,
                                     "is_decorated"sv,
                                     "is_enabled"sv,
                                     "is_focused"sv,
                                     "is_fullscreen"sv,
                                     "is_maximizable"sv,
                                     "is_maximized"sv,
                                     "is_minimizable"sv,
                                     "is_minimized"sv,
                                     "is_resizable"sv,
                                     "is_visible"sv,
                                     "monitor_from_point"sv,
                                     "outer_position"sv,
                                     "outer_size"sv,
                                     "primary_monitor"sv,
                                     "scale_factor"sv,
                                     "scene_identifier"sv,
                                     "theme"sv,
                                     "title"sv};
constexpr std::array kWebviewDefaults{"get_all_webviews"sv, "internal_toggle_devtools"sv,
                                      "webview_position"sv, "webview_size"sv};
constexpr std::array kAppDefaults{
    "bundle_type"sv,       "identifier"sv,      "name"sv,
    "register_listener"sv, "remove_listener"sv, "supports_multiple_windows"sv,
    "version"sv,           "webhost_version"sv};
constexpr std::array kImageDefaults{"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};
constexpr std::array kResourcesDefaults{"close"sv};
constexpr std::array kMenuDefaults{"append"sv,
                                   "create_default"sv,
                                   "get"sv,
                                   "insert"sv,
                                   "is_checked"sv,
                                   "is_enabled"sv,
                                   "items"sv,
                                   "new"sv,
                                   "popup"sv,
                                   "prepend"sv,
                                   "remove"sv,
                                   "remove_at"sv,
                                   "set_accelerator"sv,
                                   "set_as_app_menu"sv,
                                   "set_as_help_menu_for_nsapp"sv,
                                   "set_as_window_menu"sv,
                                   "set_as_windows_menu_for_nsapp"sv,
                                   "set_checked"sv,
                                   "set_enabled"sv,
                                   "set_icon"sv,
                                   "set_text"sv,
                                   "text"sv};
constexpr std::array kTrayDefaults{"get_by_id"sv,
                                   "new"sv,
                                   "remove_by_id"sv,
                                   "set_icon"sv,
                                   "set_icon_as_template"sv,
                                   "set_icon_with_as_template"sv,
                                   "set_menu"sv,
                                   "set_show_menu_on_left_click"sv,
                                   "set_temp_dir_path"sv,
                                   "set_title"sv,
                                   "set_tooltip"sv,
                                   "set_visible"sv};

// A window given the core defaults receives every operation listed here under its area, for
// example "plugin:path|join".
constexpr std::array kCoreDefault{
    HostArea{"path", kPathDefaults},
    HostArea{"event", kEventDefaults},
    HostArea{"window", kWindowDefaults},
    HostArea{"webview", kWebviewDefaults},
    HostArea{"app", kAppDefaults},
    HostArea{"image", kImageDefaults},
    HostArea{"resources", kResourcesDefaults},
    HostArea{"menu", kMenuDefaults},
    HostArea{"tray", kTrayDefaults},
};

// The default sets of the host components the main window takes whole.
constexpr std::array kDialogDefaults{"message"sv, "save"sv, "open"sv};
constexpr std::array kOpenerDefaults{"open_url"sv, "reveal_item_in_dir"sv};
constexpr std::array kUpdaterDefaults{"check"sv, "download"sv, "install"sv,
                                      "download_and_install"sv};
// Each pattern ends in a single '*'; check_opener_url drops exactly that last character and
// prefix-matches the rest.
constexpr std::array kOpenerDefaultUrls{"mailto:*"sv, "tel:*"sv, "http://*"sv, "https://*"sv};

// ("window", "set_size") gives "plugin:window|set_size". Keys compare as exact bytes, so the
// prefix and separator must be reproduced character for character.
std::string operation_key(std::string_view area, std::string_view operation) {
  std::string key = "plugin:";
  key.append(area).append("|").append(operation);
  return key;
}

// Adds one grant per resolved key; a key granted twice by one capability keeps both grants,
// which changes no decision.
class Resolver {
 public:
  explicit Resolver(ResolvedCommands& table) : table_(table) {}

  // Sets the label stamped on every grant until the next call. Grants made before any call carry
  // an empty label, which matches neither "main" nor "hud".
  void for_window(std::string_view label) { label_ = label; }

  // operator[] creates the key's vector on its first grant, so an entry in allowed never holds an
  // empty list.
  void grant(std::string key) { table_.allowed[std::move(key)].push_back(CommandGrant{label_}); }
  void grant_operations(std::string_view area, std::span<const std::string_view> operations) {
    for (std::string_view operation : operations) grant(operation_key(area, operation));
  }
  void grant_core_default() {
    for (const HostArea& area : kCoreDefault) grant_operations(area.name, area.default_operations);
  }
  // An allow permission of the application's manifest, or the set of them.
  void grant_app_permission(const PermissionManifest& manifest, std::string_view id) {
    // Sets are looked up before permissions, so an id naming both resolves as the set. Each member
    // is resolved recursively, so a member may itself be a set.
    if (const auto set = manifest.sets.find(id); set != manifest.sets.end()) {
      for (const std::string& member : set->second.members) grant_app_permission(manifest, member);
      return;
    }
    const auto permission = manifest.permissions.find(id);
    // An unknown id grants nothing and reports nothing.
    if (permission == manifest.permissions.end()) return;
    // Only allowed_commands is read, so a deny-* permission, whose allowed list is empty, adds no
    // grant and puts nothing in the denied map.
    for (const std::string& command : permission->second.allowed_commands) grant(command);
  }

 private:
  ResolvedCommands& table_;
  std::string label_;
};

}  // namespace

// Order matters: every grant goes to the label last passed to for_window. Because main is resolved
// before hud, each key's grant list starts with main's grants.
ResolvedCommands resolve_capabilities() {
  const PermissionManifest manifest = app_permission_manifest();
  ResolvedCommands table;
  Resolver resolver(table);

  // The main window: the host defaults, every application command, the dialogs, the opener,
  // the updater, restarting (not exiting), and the five window operations of its title bar.
  resolver.for_window("main");
  resolver.grant_core_default();
  resolver.grant_app_permission(manifest, kDesktopCommandsSet);
  resolver.grant_operations("dialog", kDialogDefaults);
  resolver.grant_operations("opener", kOpenerDefaults);
  resolver.grant_operations("updater", kUpdaterDefaults);
  resolver.grant_operations("process", std::array{"restart"sv});
  // is_maximized is already among the window defaults, so main holds it twice. start_dragging is
  // granted here and again for hud, so its key carries one grant per window.
  resolver.grant_operations("window", std::array{"close"sv, "minimize"sv, "toggle_maximize"sv,
                                                 "is_maximized"sv, "start_dragging"sv});

  // The overlay: the host defaults, its two commands, and fitting and dragging itself.
  resolver.for_window("hud");
  resolver.grant_core_default();
  // allow_permission_id turns "hud_snapshot" into "allow-hud-snapshot", a plain permission whose
  // only allowed command is hud_snapshot.
  resolver.grant_app_permission(manifest, allow_permission_id("hud_snapshot"));
  resolver.grant_app_permission(manifest, allow_permission_id("hud_is_compact"));
  // hud may resize itself but gets no close, minimise or maximise. A call of plugin:window|close
  // from hud finds only main's grant and is refused.
  resolver.grant_operations("window", std::array{"set_size"sv, "start_dragging"sv});

  PluginScope opener;
  opener.allowed_urls.assign(kOpenerDefaultUrls.begin(), kOpenerDefaultUrls.end());
  // check_opener_url reads this entry with at(), so it must exist whenever the table is built; its
  // denied_urls stays empty.
  table.plugin_scopes.emplace("opener", std::move(opener));
  table.has_app_manifest = true;
  return table;
}

const ResolvedCommands& resolved_commands() {
  // Constant data, built once and never written again.
  static const ResolvedCommands table = resolve_capabilities();
  return table;
}

std::vector<CommandGrant> matching_grants(const ResolvedCommands& table, std::string_view key,
                                          std::string_view window_label, CallerOrigin origin) {
  // A denial wins before any allow is looked at.
  if (table.denied.contains(key)) return {};
  const auto it = table.allowed.find(key);
  // A remote caller is refused whatever the grants, and so is any key that was never granted.
  if (it == table.allowed.end() || origin != CallerOrigin::local) return {};
  std::vector<CommandGrant> matches;
  for (const CommandGrant& grant : it->second) {
    // Patterns compare as exact strings. For plugin:window|set_size only hud's grant exists, so
    // "hud" yields one match and "main" yields none.
    if (grant.window_label_pattern == window_label) matches.push_back(grant);
  }
  return matches;
}

std::string command_refusal_text(std::string_view key) {
  std::string text = "Command ";
  text.append(key).append(" not allowed by ACL");
  return text;
}

Status check_command_access(std::string_view window_label, std::string_view command_key,
                            CallerOrigin origin) {
  // Only emptiness counts; how many grants match, duplicates included, changes nothing.
  if (matching_grants(resolved_commands(), command_key, window_label, origin).empty()) {
    return Fail(command_refusal_text(command_key));
  }
  return Ok();
}

Status check_opener_url(std::string_view url) {
  const PluginScope& scope = resolved_commands().plugin_scopes.at("opener");
  for (const std::string& pattern : scope.allowed_urls) {
    const std::string_view prefix = std::string_view(pattern).substr(0, pattern.size() - 1);
    // The first matching pattern is enough; the order of the patterns does not affect the answer.
    if (url.starts_with(prefix)) return Ok();
  }
  std::string text = "Not allowed to open url ";
  text.append(url);
  return Fail(text);
}

}  // namespace zintrel::config
