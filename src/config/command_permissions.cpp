/*
 * Generates the application's permission manifest from two fixed lists: the command names and the
 * members of the desktop-commands set. Each command name yields an allow permission and a deny
 * permission. Each identifier is the name with underscores turned into hyphens, prefixed "allow-"
 * or "deny-". The set lists allow identifiers in its own order. The access resolver looks each set
 * member up among these permissions, so a member grants something only if its identifier equals
 * one generated from a command.
 */
#include "config/command_permissions.h"

#include <array>

namespace zintrel::config {
namespace {

using namespace std::string_view_literals;

// Every command of the command layer. Adding a command means adding it here, in order, and to
// the set below; the tests hold the command table and this list together.
constexpr std::array kAppCommands{
    "add_game_session"sv,
    "adopt_legacy_avatar"sv,
    "advise_tweaks"sv,
    "apply_tweak"sv,
    "apply_tweaks"sv,
    "capture_profile"sv,
    "check_update_drift"sv,
    "clean_app_caches"sv,
    "clean_cookies"sv,
    "clean_ram"sv,
    "clear_account_token"sv,
    "clear_audit_log"sv,
    "clear_avatar"sv,
    "clear_crash_reports"sv,
    "close_hud_overlay"sv,
    "compare_kavrin_profiles"sv,
    "cookie_whitelist"sv,
    "cpu_benchmark"sv,
    "cpu_clock"sv,
    "delete_files"sv,
    "delete_profile"sv,
    "discard_legacy_avatar"sv,
    "disk_health"sv,
    "drift_watch_enabled"sv,
    "driver_audit"sv,
    "export_profile"sv,
    "flush_dns_cache"sv,
    "fps_snapshot"sv,
    "fps_status"sv,
    "game_sessions_enabled"sv,
    "gpu_power_info"sv,
    "health_report"sv,
    "hud_is_compact"sv,
    "hud_is_open"sv,
    "hud_snapshot"sv,
    "import_profile"sv,
    "install_driver_updates"sv,
    "list_audit_log"sv,
    "list_baselines"sv,
    "list_browser_cleanup"sv,
    "list_cleanup_targets"sv,
    "list_crash_reports"sv,
    "list_drives_cmd"sv,
    "list_game_sessions"sv,
    "list_health_history"sv,
    "list_profiles"sv,
    "list_scheduled_tasks"sv,
    "list_startup_items"sv,
    "list_tweaks"sv,
    "open_hud_overlay"sv,
    "open_windows_update"sv,
    "optimize_disk"sv,
    "preview_cleanup"sv,
    "preview_kavrin_report"sv,
    "purge_standby_memory"sv,
    "read_account_token"sv,
    "read_avatar"sv,
    "read_profile_file"sv,
    "reboot_now"sv,
    "reboot_pending"sv,
    "remove_game_session"sv,
    "reset_cookie_whitelist"sv,
    "restore_cookies"sv,
    "rollback_tweak"sv,
    "rollback_tweaks"sv,
    "run_baseline"sv,
    "run_browser_cleanup"sv,
    "run_cleanup"sv,
    "run_cleanup_selected"sv,
    "run_system_repair"sv,
    "save_avatar"sv,
    "save_kavrin_report"sv,
    "save_profile"sv,
    "scan_app_caches"sv,
    "scan_cookies"sv,
    "scan_duplicates"sv,
    "scan_large_files"sv,
    "scan_relevant_ids"sv,
    "search_driver_updates"sv,
    "secure_defrag"sv,
    "set_cookie_whitelist"sv,
    "set_drift_watch"sv,
    "set_game_sessions_enabled"sv,
    "set_gpu_profile"sv,
    "set_hud_click_through"sv,
    "set_hud_compact"sv,
    "set_scheduled_task_enabled"sv,
    "set_startup_enabled"sv,
    "shred_files"sv,
    "start_fps_capture"sv,
    "stop_fps_capture"sv,
    "store_account_token"sv,
    "system_profile"sv,
    "system_stats"sv,
    "thermal_report"sv,
    "top_memory_processes"sv,
    "write_profile_file"sv,
    "x3d_align"sv,
    "x3d_processes"sv,
    "x3d_report"sv,
    "x3d_reset"sv,
};

// The members of `desktop-commands`, in the set's own order (not sorted).
constexpr std::array kDesktopCommandsMembers{
    "allow-save-avatar"sv,
    "allow-hud-snapshot"sv,
    "allow-secure-defrag"sv,
    "allow-purge-standby-memory"sv,
    "allow-shred-files"sv,
    "allow-open-hud-overlay"sv,
    "allow-set-hud-click-through"sv,
    "allow-set-hud-compact"sv,
    "allow-hud-is-compact"sv,
    "allow-hud-is-open"sv,
    "allow-close-hud-overlay"sv,
    "allow-read-avatar"sv,
    "allow-clear-avatar"sv,
    "allow-adopt-legacy-avatar"sv,
    "allow-discard-legacy-avatar"sv,
    "allow-store-account-token"sv,
    "allow-read-account-token"sv,
    "allow-clear-account-token"sv,
    "allow-system-profile"sv,
    "allow-health-report"sv,
    "allow-list-health-history"sv,
    "allow-drift-watch-enabled"sv,
    "allow-set-drift-watch"sv,
    "allow-run-baseline"sv,
    "allow-list-baselines"sv,
    "allow-advise-tweaks"sv,
    "allow-scan-relevant-ids"sv,
    "allow-cpu-clock"sv,
    "allow-cpu-benchmark"sv,
    "allow-capture-profile"sv,
    "allow-save-profile"sv,
    "allow-list-profiles"sv,
    "allow-delete-profile"sv,
    "allow-export-profile"sv,
    "allow-import-profile"sv,
    "allow-write-profile-file"sv,
    "allow-read-profile-file"sv,
    "allow-compare-kavrin-profiles"sv,
    "allow-preview-kavrin-report"sv,
    "allow-save-kavrin-report"sv,
    "allow-list-tweaks"sv,
    "allow-apply-tweak"sv,
    "allow-apply-tweaks"sv,
    "allow-rollback-tweaks"sv,
    "allow-rollback-tweak"sv,
    "allow-list-cleanup-targets"sv,
    "allow-run-cleanup"sv,
    "allow-preview-cleanup"sv,
    "allow-run-cleanup-selected"sv,
    "allow-list-browser-cleanup"sv,
    "allow-run-browser-cleanup"sv,
    "allow-scan-duplicates"sv,
    "allow-delete-files"sv,
    "allow-list-game-sessions"sv,
    "allow-game-sessions-enabled"sv,
    "allow-set-game-sessions-enabled"sv,
    "allow-add-game-session"sv,
    "allow-remove-game-session"sv,
    "allow-list-startup-items"sv,
    "allow-set-startup-enabled"sv,
    "allow-list-audit-log"sv,
    "allow-check-update-drift"sv,
    "allow-list-crash-reports"sv,
    "allow-clear-crash-reports"sv,
    "allow-system-stats"sv,
    "allow-start-fps-capture"sv,
    "allow-stop-fps-capture"sv,
    "allow-fps-status"sv,
    "allow-fps-snapshot"sv,
    "allow-clean-ram"sv,
    "allow-top-memory-processes"sv,
    "allow-scan-large-files"sv,
    "allow-optimize-disk"sv,
    "allow-disk-health"sv,
    "allow-list-drives-cmd"sv,
    "allow-thermal-report"sv,
    "allow-driver-audit"sv,
    "allow-gpu-power-info"sv,
    "allow-set-gpu-profile"sv,
    "allow-open-windows-update"sv,
    "allow-reboot-pending"sv,
    "allow-reboot-now"sv,
    "allow-search-driver-updates"sv,
    "allow-install-driver-updates"sv,
    "allow-x3d-report"sv,
    "allow-x3d-processes"sv,
    "allow-x3d-align"sv,
    "allow-x3d-reset"sv,
    "allow-clear-audit-log"sv,
    "allow-run-system-repair"sv,
    "allow-scan-app-caches"sv,
    "allow-clean-app-caches"sv,
    "allow-scan-cookies"sv,
    "allow-clean-cookies"sv,
    "allow-restore-cookies"sv,
    "allow-cookie-whitelist"sv,
    "allow-set-cookie-whitelist"sv,
    "allow-reset-cookie-whitelist"sv,
    "allow-list-scheduled-tasks"sv,
    "allow-set-scheduled-task-enabled"sv,
    "allow-flush-dns-cache"sv,
};

// Replaces every underscore and nothing else: "purge_standby_memory" becomes
// "purge-standby-memory", and "x3d_align" becomes "x3d-align". Two names that differ only by '_'
// versus '-' map to the same id.
std::string hyphenated(std::string_view command) {
  std::string id(command);
  for (char& c : id) {
    if (c == '_') c = '-';
  }
  return id;
}

}  // namespace

// The span views the static array, so it stays valid for the life of the program and keeps the
// list's order.
std::span<const std::string_view> app_command_names() { return kAppCommands; }

// For example, "apply_tweak" gives "allow-apply-tweak", the form that the set's members and
// resolve_capabilities use.
std::string allow_permission_id(std::string_view command) { return "allow-" + hyphenated(command); }

// The deny counterpart: "apply_tweak" gives "deny-apply-tweak".
std::string deny_permission_id(std::string_view command) { return "deny-" + hyphenated(command); }

// Builds a fresh manifest on every call; resolve_capabilities calls it once per resolution.
PermissionManifest app_permission_manifest() {
  PermissionManifest manifest;
  for (std::string_view command : kAppCommands) {
    // An allow permission lists only its own command as allowed and denies nothing.
    Permission allow{allow_permission_id(command), std::nullopt, {std::string(command)}, {}};
    // If two commands hyphenate to the same id, insert_or_assign keeps the later entry. Allow ids
    // and deny ids never collide because their prefixes differ.
    manifest.permissions.insert_or_assign(allow.identifier, std::move(allow));
  }
  // Deny permissions are in the manifest, but no set here lists them, and the resolver reads only
  // allowed commands, so they grant nothing.
  for (std::string_view command : kAppCommands) {
    // The mirror of the allow entry: nothing is allowed, and its own command is denied.
    Permission deny{deny_permission_id(command), std::nullopt, {}, {std::string(command)}};
    manifest.permissions.insert_or_assign(deny.identifier, std::move(deny));
  }
  // The set takes the name kDesktopCommandsSet, which resolve_capabilities passes for the main
  // window. Its members are permission ids, not command names.
  PermissionSet desktop{std::string(kDesktopCommandsSet), "", {}};
  desktop.members.assign(kDesktopCommandsMembers.begin(), kDesktopCommandsMembers.end());
  // Sets are kept in a map separate from permissions, and the resolver checks the sets map first.
  manifest.sets.insert_or_assign(desktop.identifier, std::move(desktop));
  return manifest;
}

}  // namespace zintrel::config
