// The application's permission manifest: for every application command an allow and a deny
// permission, and the set `desktop-commands` of all the allow permissions. The host keeps it
// among its permission manifests under the key "__app-acl__".
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zintrel::config {

inline constexpr std::string_view kAppManifestKey = "__app-acl__";
inline constexpr std::string_view kDesktopCommandsSet = "desktop-commands";

// The application commands the manifest covers, in byte order of their names.
std::span<const std::string_view> app_command_names();

struct Permission {
  std::string identifier;
  std::optional<std::string> description;  // absent in every application permission
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
};

struct PermissionSet {
  std::string identifier;
  std::string description;           // present, possibly empty
  std::vector<std::string> members;  // in the set's own order
};

struct PermissionManifest {
  std::optional<std::string> default_set;
  // Both maps in byte order of their keys, as the host keeps them.
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> sets;
};

// "allow-" or "deny-" followed by the command name with every "_" made "-".
std::string allow_permission_id(std::string_view command);
std::string deny_permission_id(std::string_view command);

// The manifest of the application's own commands.
PermissionManifest app_permission_manifest();

}  // namespace zintrel::config
