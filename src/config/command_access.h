// Which window may call which command: the two windows' capabilities, resolved once into one
// table that maps every command key to the grants that allow it, and the decision the host
// makes for every call of a page.
//
// A command key is an application command's registered name ("apply_tweak") or a host
// operation, "plugin:" + area + "|" + operation ("plugin:window|set_size"). Keys compare as
// exact, case-sensitive bytes.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zintrel::config {

// Where the calling page was loaded from: one of the application's own embedded pages, or
// anywhere else. No grant admits a remote page.
enum class CallerOrigin { local, remote };

// One time a capability allows a command: for pages of the application's own origin, in a
// window whose label matches the pattern (an exact label: no wildcard is in use).
struct CommandGrant {
  std::string window_label_pattern;
  friend bool operator==(const CommandGrant&, const CommandGrant&) = default;
};

// A plugin-wide scope: JSON-object entries of one member each, here the opener's URL patterns.
struct PluginScope {
  std::vector<std::string> allowed_urls;
  std::vector<std::string> denied_urls;
};

// The resolved table and what stands beside it. Built once, read-only afterwards, so calls
// from both windows are decided at the same time without locking.
struct ResolvedCommands {
  // Command key to its grants, main window's first.
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;  // empty
  std::map<std::string, PluginScope, std::less<>> plugin_scopes;         // "opener" only
  bool has_app_manifest = true;
};

// Resolves the two capabilities (main, hud) against the application's permission manifest and
// the host's default permission sets.
ResolvedCommands resolve_capabilities();

// The table of this program, resolved on first use.
const ResolvedCommands& resolved_commands();

// The grants of `key` that admit a call from the window labelled `window_label` by a page of
// `origin`; empty when the call is refused.
std::vector<CommandGrant> matching_grants(const ResolvedCommands& table, std::string_view key,
                                          std::string_view window_label, CallerOrigin origin);

// "Command <key> not allowed by ACL".
std::string command_refusal_text(std::string_view key);

// Whether the window may call the command key: Ok, or the refusal text. A command that passes
// but has no handler yet is the dispatcher's to answer ("Command <key> not found").
Status check_command_access(std::string_view window_label, std::string_view command_key,
                            CallerOrigin origin = CallerOrigin::local);

// The opener's URL check for plugin:opener|open_url: Ok when the URL matches one of the
// opener's allowed patterns ("mailto:*", "tel:*", "http://*", "https://*", the asterisk
// standing for any remainder), else "Not allowed to open url <url>".
Status check_opener_url(std::string_view url);

}  // namespace zintrel::config
