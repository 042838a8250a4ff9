/*
 * Tests the command access control built from the permission manifest and the resolved command
 * table. The manifest must hold one allow and one deny permission per command, and a single
 * permission set lists every allow in its own order. The resolved table records grants per window,
 * and check_command_access and check_opener_url apply it to window, command and origin. Counts are
 * pinned as literals, so adding a command or host operation means updating them here.
 */
#include "config/command_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "commands/command_table.h"
#include "config/command_permissions.h"

namespace zintrel::config {
namespace {

// Host operations in the table: the host's defaults for both windows, the main window's own
// and the overlay's own.
constexpr std::size_t kHostOperationKeys = 107;

TEST(CommandPermissionsTest, ManifestHasAllowThenDenyForEveryCommand) {
  const PermissionManifest manifest = app_permission_manifest();
  const std::size_t commands = app_command_names().size();
  EXPECT_FALSE(manifest.default_set.has_value());
  // Each command contributes exactly two permissions, its allow and its deny.
  ASSERT_EQ(manifest.permissions.size(), 2 * commands);
  // The first and last ids pin both ends of the iteration order.
  EXPECT_EQ(manifest.permissions.begin()->first, "allow-add-game-session");
  EXPECT_EQ(manifest.permissions.rbegin()->first, "deny-x3d-reset");

  // Every allow permission precedes every deny permission, and each names one command once.
  bool seen_deny = false;
  for (const auto& [id, permission] : manifest.permissions) {
    EXPECT_EQ(id, permission.identifier);
    EXPECT_FALSE(permission.description.has_value()) << id;
    const bool deny = id.starts_with("deny-");
    // Once a deny id has been seen, any later allow id fails. Allows must all come first.
    EXPECT_FALSE(seen_deny && !deny) << id << " after a deny permission";
    seen_deny = seen_deny || deny;
    // A permission names its one command in exactly one of its two lists.
    EXPECT_EQ(permission.allowed_commands.size() + permission.denied_commands.size(), 1u) << id;
  }

  const Permission& allow = manifest.permissions.at("allow-cpu-clock");
  EXPECT_EQ(allow.allowed_commands, std::vector<std::string>{"cpu_clock"});
  EXPECT_TRUE(allow.denied_commands.empty());
  const Permission& deny = manifest.permissions.at("deny-cpu-clock");
  EXPECT_TRUE(deny.allowed_commands.empty());
  EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"cpu_clock"});
  EXPECT_TRUE(manifest.permissions.contains("allow-x3d-reset"));
  EXPECT_TRUE(manifest.permissions.contains("allow-compare-kavrin-profiles"));
  EXPECT_TRUE(manifest.permissions.contains("deny-list-drives-cmd"));
  // No permission is made up for a command the app does not register.
  EXPECT_FALSE(manifest.permissions.contains("allow-format-disk"));
  EXPECT_FALSE(manifest.permissions.contains("deny-format-disk"));
}

TEST(CommandPermissionsTest, DesktopCommandsKeepsItsOwnOrder) {
  const PermissionManifest manifest = app_permission_manifest();
  ASSERT_EQ(manifest.sets.size(), 1u);
  const PermissionSet& set = manifest.sets.at("desktop-commands");
  EXPECT_EQ(set.description, "");
  ASSERT_EQ(set.members.size(), app_command_names().size());
  EXPECT_EQ(set.members.front(), "allow-save-avatar");
  EXPECT_EQ(set.members.back(), "allow-flush-dns-cache");
  // The members keep the set's own order and are not sorted.
  EXPECT_FALSE(std::is_sorted(set.members.begin(), set.members.end()));
  // Gives a member's index, or the member count when the id is absent.
  const auto position = [&](std::string_view id) {
    return std::find(set.members.begin(), set.members.end(), id) - set.members.begin();
  };
  // Sorted order would put "allow-rollback-tweak" first, because it is a prefix of the other id.
  // The reverse order here proves the set's own sequence is kept.
  EXPECT_LT(position("allow-rollback-tweaks"), position("allow-rollback-tweak"));

  // Exactly the allow permission of every command, once each.
  std::set<std::string> members(set.members.begin(), set.members.end());
  EXPECT_EQ(members.size(), set.members.size());
  for (std::string_view command : app_command_names()) {
    EXPECT_TRUE(members.contains(allow_permission_id(command))) << command;
  }
}

TEST(CommandPermissionsTest, EveryRegisteredCommandIsCovered) {
  const auto names = app_command_names();
  for (const CommandEntry& entry : command_table()) {
    // binary_search gives a meaningful answer only on sorted input, which the check below
    // confirms.
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), entry.name)) << entry.name;
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(ResolvedCommandsTest, TableCountsGrantsPerWindow) {
  const ResolvedCommands& table = resolved_commands();
  const std::size_t commands = app_command_names().size();
  // Every command plus every host operation key has an entry, and nothing else does.
  EXPECT_EQ(table.allowed.size(), commands + kHostOperationKeys);
  std::size_t main = 0, hud = 0, both = 0, main_only = 0, hud_only = 0;
  for (const auto& [key, grants] : table.allowed) {
    // A key present in the table must carry at least one grant.
    ASSERT_FALSE(grants.empty()) << key;
    const auto count = [&](std::string_view label) {
      return std::count_if(grants.begin(), grants.end(),
                           [&](const CommandGrant& g) { return g.window_label_pattern == label; });
    };
    if (count("main")) {
      EXPECT_EQ(grants.front().window_label_pattern, "main") << key << ": main's grant comes first";
    }
    main += count("main");
    hud += count("hud");
    // A key can count toward only one of these three tallies.
    if (count("main") && count("hud")) ++both;
    if (count("main") && !count("hud")) ++main_only;
    if (!count("main") && count("hud")) ++hud_only;
  }
  EXPECT_EQ(main, commands + 107);
  EXPECT_EQ(hud, 96u);
  EXPECT_EQ(both, 95u);
  EXPECT_EQ(main_only, commands + 11);
  EXPECT_EQ(hud_only, 1u);
  // Duplicate grants for the same window are kept rather than merged, as the two "main" entries
  // show.
  EXPECT_EQ(table.allowed.at("plugin:window|is_maximized"),
            (std::vector<CommandGrant>{{"main"}, {"main"}, {"hud"}}));
  EXPECT_TRUE(table.denied.empty());
  ASSERT_EQ(table.plugin_scopes.size(), 1u);
  EXPECT_EQ(table.plugin_scopes.at("opener").allowed_urls,
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(table.has_app_manifest);
}

TEST(ResolvedCommandsTest, DecisionsPerWindowAndOrigin) {
  struct Case {
    const char* window;
    const char* key;
    bool allowed;
  };
  // The hud window reaches only the few keys granted to it. Main reaches its commands and selected
  // plugin operations, while the others stay refused.
  const Case cases[] = {
      {"hud", "apply_tweak", false},
      {"hud", "list_tweaks", false},
      {"hud", "set_hud_compact", false},
      {"hud", "close_hud_overlay", false},
      {"hud", "system_stats", false},
      {"hud", "hud_snapshot", true},
      {"hud", "hud_is_compact", true},
      {"hud", "plugin:window|set_size", true},
      {"hud", "plugin:window|start_dragging", true},
      {"hud", "plugin:window|is_maximized", true},
      {"hud", "plugin:window|close", false},
      {"hud", "plugin:window|minimize", false},
      {"hud", "plugin:window|toggle_maximize", false},
      {"hud", "plugin:opener|open_url", false},
      {"main", "apply_tweak", true},
      {"main", "hud_snapshot", true},
      {"main", "plugin:window|minimize", true},
      {"main", "plugin:window|toggle_maximize", true},
      {"main", "plugin:window|close", true},
      {"main", "plugin:window|start_dragging", true},
      {"main", "plugin:window|internal_toggle_maximize", true},
      {"main", "plugin:window|maximize", false},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:window|hide", false},
      {"main", "plugin:window|set_position", false},
      {"main", "plugin:process|restart", true},
      {"main", "plugin:process|exit", false},
      {"main", "plugin:app|app_hide", false},
      {"main", "plugin:webview|create_webview_window", false},
      {"main", "plugin:webview|internal_toggle_devtools", true},
      {"main", "plugin:dialog|open", true},
      {"main", "plugin:dialog|save", true},
      {"main", "plugin:updater|download_and_install", true},
      {"main", "plugin:opener|open_path", false},
      {"main", "plugin:tray|set_tooltip", true},
      {"main", "Apply_tweak", false},   // keys are case-sensitive
      {"main", "apply_tweak ", false},  // and whole
      {"other", "plugin:event|listen", false},
  };
  for (const Case& c : cases) {
    const Status status = check_command_access(c.window, c.key);
    EXPECT_EQ(status.ok(), c.allowed) << c.window << " " << c.key;
    if (!status.ok()) {
      // The refusal text embeds the key exactly as it was asked for.
      EXPECT_EQ(status.error(), std::string("Command ") + c.key + " not allowed by ACL");
    }
  }
  EXPECT_EQ(check_command_access("hud", "apply_tweak").error(),
            "Command apply_tweak not allowed by ACL");
  // A remote page can call nothing, in either window.
  EXPECT_FALSE(check_command_access("main", "list_tweaks", CallerOrigin::remote).ok());
  EXPECT_FALSE(check_command_access("hud", "hud_snapshot", CallerOrigin::remote).ok());
  // Both duplicate main grants for this key match.
  EXPECT_EQ(matching_grants(resolved_commands(), "plugin:window|is_maximized", "main",
                            CallerOrigin::local)
                .size(),
            2u);
}

// Every entry in the command table must be callable from main, so registering a command without a
// grant fails here.
TEST(ResolvedCommandsTest, MainMayCallEveryRegisteredCommand) {
  for (const CommandEntry& entry : command_table()) {
    EXPECT_TRUE(check_command_access("main", entry.name).ok()) << entry.name;
  }
}

TEST(ResolvedCommandsTest, OpenerOpensOnlyItsFourSchemes) {
  for (const char* url : {"https://example.com/a?b", "http://x", "mailto:a@b.c", "tel:+3912345"}) {
    EXPECT_TRUE(check_opener_url(url).ok()) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "httpx://y",
                          "ms-settings:windowsupdate", ""}) {
    const Status status = check_opener_url(url);
    ASSERT_FALSE(status.ok()) << url;
    // The refusal text embeds the URL exactly as given, including when it is empty.
    EXPECT_EQ(status.error(), std::string("Not allowed to open url ") + url);
  }
}

}  // namespace
}  // namespace zintrel::config
