/*
 * Holds the fixed list of commands as a compile-time array and finds one by name; each row gives a
 * name, a run mode, a reads-nothing flag and a body. The array must be strictly ascending by name.
 * A static_assert rejects any out-of-order or repeated row when the program is built, and
 * find_command relies on that order for a binary search. command_table exposes the same array as a
 * read-only span. The rows have static storage for the whole run, so the async tasks the
 * dispatcher spawns can hold pointers to them.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <array>

#include "commands/account_commands.h"
#include "commands/avatar_commands.h"
#include "commands/cleanup_commands.h"
#include "commands/cookie_commands.h"
#include "commands/drift_commands.h"
#include "commands/driver_commands.h"
#include "commands/file_commands.h"
#include "commands/game_session_commands.h"
#include "commands/gpu_commands.h"
#include "commands/log_commands.h"
#include "commands/maintenance_commands.h"
#include "commands/measurement_commands.h"
#include "commands/overlay_commands.h"
#include "commands/profile_commands.h"
#include "commands/report_commands.h"
#include "commands/startup_task_commands.h"
#include "commands/system_info_commands.h"
#include "commands/tweak_commands.h"
#include "commands/x3d_commands.h"

namespace zintrel {
namespace {

// The mode picks the dispatcher's path. A sync row's body runs inside command_dispatcher on the
// host's own call. An async row's body runs in a task spawned on the AsyncRuntime, and the call
// fails with a fixed text when no runtime is registered. The third field, reads_nothing, is read
// only on the async path, where true moves just the name and reply handle into the task. A body
// that reads arguments must therefore stay false, or its task sees a call without them.
constexpr CommandMode kSync = CommandMode::sync;
constexpr CommandMode kAsync = CommandMode::async;

// The names are the wire names the front end calls, kept exactly as spelled, the three
// `*_kavrin_*` ones included; renaming one breaks every page that calls it.
constexpr std::array kCommands{
    CommandEntry{"add_game_session", kSync, false, run_add_game_session_command},
    CommandEntry{"adopt_legacy_avatar", kAsync, false, run_adopt_legacy_avatar_command},
    CommandEntry{"advise_tweaks", kAsync, false, run_advise_tweaks_command},
    CommandEntry{"apply_tweak", kAsync, false, run_apply_tweak_command},
    CommandEntry{"apply_tweaks", kAsync, false, run_apply_tweaks_command},
    CommandEntry{"capture_profile", kAsync, false, run_capture_profile_command},
    CommandEntry{"check_update_drift", kAsync, false, run_check_update_drift_command},
    CommandEntry{"clean_app_caches", kAsync, false, run_clean_app_caches_command},
    CommandEntry{"clean_cookies", kAsync, false, run_clean_cookies_command},
    CommandEntry{"clean_ram", kAsync, true, run_clean_ram_command},
    CommandEntry{"clear_account_token", kAsync, true, run_clear_account_token_command},
    CommandEntry{"clear_audit_log", kAsync, false, run_clear_audit_log_command},
    CommandEntry{"clear_avatar", kAsync, false, run_clear_avatar_command},
    CommandEntry{"clear_crash_reports", kAsync, false, run_clear_crash_reports_command},
    CommandEntry{"close_hud_overlay", kAsync, false, run_close_hud_overlay_command},
    CommandEntry{"compare_kavrin_profiles", kAsync, false, run_compare_kavrin_profiles_command},
    CommandEntry{"cookie_whitelist", kAsync, false, run_cookie_whitelist_command},
    CommandEntry{"cpu_benchmark", kAsync, false, run_cpu_benchmark_command},
    CommandEntry{"cpu_clock", kSync, true, run_cpu_clock_command},
    CommandEntry{"delete_files", kAsync, false, run_delete_files_command},
    CommandEntry{"delete_profile", kAsync, false, run_delete_profile_command},
    CommandEntry{"discard_legacy_avatar", kAsync, false, run_discard_legacy_avatar_command},
    CommandEntry{"disk_health", kAsync, false, run_disk_health_command},
    CommandEntry{"drift_watch_enabled", kAsync, true, run_drift_watch_enabled_command},
    CommandEntry{"driver_audit", kAsync, true, run_driver_audit_command},
    CommandEntry{"export_profile", kAsync, false, run_export_profile_command},
    CommandEntry{"flush_dns_cache", kAsync, true, run_flush_dns_cache_command},
    CommandEntry{"fps_snapshot", kAsync, false, run_fps_snapshot_command},
    CommandEntry{"fps_status", kAsync, true, run_fps_status_command},
    CommandEntry{"game_sessions_enabled", kSync, true, run_game_sessions_enabled_command},
    CommandEntry{"gpu_power_info", kAsync, true, run_gpu_power_info_command},
    CommandEntry{"health_report", kAsync, true, run_health_report_command},
    CommandEntry{"hud_is_compact", kAsync, false, run_hud_is_compact_command},
    CommandEntry{"hud_is_open", kAsync, false, run_hud_is_open_command},
    CommandEntry{"hud_snapshot", kAsync, true, run_hud_snapshot_command},
    CommandEntry{"import_profile", kAsync, false, run_import_profile_command},
    CommandEntry{"install_driver_updates", kAsync, false, run_install_driver_updates_command},
    CommandEntry{"list_audit_log", kAsync, false, run_list_audit_log_command},
    CommandEntry{"list_baselines", kSync, true, run_list_baselines_command},
    CommandEntry{"list_browser_cleanup", kAsync, true, run_list_browser_cleanup_command},
    CommandEntry{"list_cleanup_targets", kSync, true, run_list_cleanup_targets_command},
    CommandEntry{"list_crash_reports", kAsync, false, run_list_crash_reports_command},
    CommandEntry{"list_drives_cmd", kAsync, true, run_list_drives_cmd_command},
    CommandEntry{"list_game_sessions", kSync, true, run_list_game_sessions_command},
    CommandEntry{"list_health_history", kSync, true, run_list_health_history_command},
    CommandEntry{"list_profiles", kAsync, false, run_list_profiles_command},
    CommandEntry{"list_scheduled_tasks", kAsync, true, run_list_scheduled_tasks_command},
    CommandEntry{"list_startup_items", kAsync, true, run_list_startup_items_command},
    CommandEntry{"list_tweaks", kAsync, false, run_list_tweaks_command},
    CommandEntry{"open_hud_overlay", kAsync, false, run_open_hud_overlay_command},
    CommandEntry{"open_windows_update", kAsync, true, run_open_windows_update_command},
    CommandEntry{"optimize_disk", kAsync, false, run_optimize_disk_command},
    CommandEntry{"preview_cleanup", kAsync, false, run_preview_cleanup_command},
    CommandEntry{"preview_kavrin_report", kAsync, false, run_preview_kavrin_report_command},
    CommandEntry{"purge_standby_memory", kAsync, true, run_purge_standby_memory_command},
    CommandEntry{"read_account_token", kAsync, true, run_read_account_token_command},
    CommandEntry{"read_avatar", kAsync, false, run_read_avatar_command},
    CommandEntry{"read_profile_file", kAsync, false, run_read_profile_file_command},
    CommandEntry{"reboot_now", kAsync, true, run_reboot_now_command},
    CommandEntry{"reboot_pending", kAsync, true, run_reboot_pending_command},
    CommandEntry{"remove_game_session", kSync, false, run_remove_game_session_command},
    CommandEntry{"reset_cookie_whitelist", kAsync, false, run_reset_cookie_whitelist_command},
    CommandEntry{"restore_cookies", kAsync, false, run_restore_cookies_command},
    CommandEntry{"rollback_tweak", kAsync, false, run_rollback_tweak_command},
    CommandEntry{"rollback_tweaks", kAsync, false, run_rollback_tweaks_command},
    CommandEntry{"run_baseline", kAsync, true, run_run_baseline_command},
    CommandEntry{"run_browser_cleanup", kAsync, false, run_browser_cleanup_command},
    CommandEntry{"run_cleanup", kAsync, false, run_cleanup_command},
    CommandEntry{"run_cleanup_selected", kAsync, false, run_cleanup_selected_command},
    CommandEntry{"run_system_repair", kAsync, false, run_system_repair_command},
    CommandEntry{"save_avatar", kAsync, false, run_save_avatar_command},
    CommandEntry{"save_kavrin_report", kAsync, false, run_save_kavrin_report_command},
    CommandEntry{"save_profile", kAsync, false, run_save_profile_command},
    CommandEntry{"scan_app_caches", kAsync, false, run_scan_app_caches_command},
    CommandEntry{"scan_cookies", kAsync, false, run_scan_cookies_command},
    CommandEntry{"scan_duplicates", kAsync, false, run_scan_duplicates_command},
    CommandEntry{"scan_large_files", kAsync, false, run_scan_large_files_command},
    CommandEntry{"scan_relevant_ids", kAsync, true, run_scan_relevant_ids_command},
    CommandEntry{"search_driver_updates", kAsync, true, run_search_driver_updates_command},
    CommandEntry{"secure_defrag", kAsync, false, run_secure_defrag_command},
    CommandEntry{"set_cookie_whitelist", kAsync, false, run_set_cookie_whitelist_command},
    CommandEntry{"set_drift_watch", kAsync, false, run_set_drift_watch_command},
    CommandEntry{"set_game_sessions_enabled", kSync, false, run_set_game_sessions_enabled_command},
    CommandEntry{"set_gpu_profile", kAsync, false, run_set_gpu_profile_command},
    CommandEntry{"set_hud_click_through", kAsync, false, run_set_hud_click_through_command},
    CommandEntry{"set_hud_compact", kAsync, false, run_set_hud_compact_command},
    CommandEntry{"set_scheduled_task_enabled", kAsync, false,
                 run_set_scheduled_task_enabled_command},
    CommandEntry{"set_startup_enabled", kAsync, false, run_set_startup_enabled_command},
    CommandEntry{"shred_files", kAsync, false, run_shred_files_command},
    CommandEntry{"start_fps_capture", kAsync, true, run_start_fps_capture_command},
    CommandEntry{"stop_fps_capture", kAsync, true, run_stop_fps_capture_command},
    CommandEntry{"store_account_token", kAsync, false, run_store_account_token_command},
    CommandEntry{"system_profile", kAsync, true, run_system_profile_command},
    CommandEntry{"system_stats", kAsync, true, run_system_stats_command},
    CommandEntry{"thermal_report", kAsync, true, run_thermal_report_command},
    CommandEntry{"top_memory_processes", kAsync, true, run_top_memory_processes_command},
    CommandEntry{"write_profile_file", kAsync, false, run_write_profile_file_command},
    CommandEntry{"x3d_align", kAsync, false, run_x3d_align_command},
    CommandEntry{"x3d_processes", kAsync, true, run_x3d_processes_command},
    CommandEntry{"x3d_report", kAsync, true, run_x3d_report_command},
    CommandEntry{"x3d_reset", kAsync, false, run_x3d_reset_command},
};

// Compares names as string_view, byte by byte, with a name that is a prefix of another coming
// first. So "apply_tweak" sorts before "apply_tweaks", and "set_hud_click_through" sorts before
// "set_hud_compact" because 'l' is below 'o'. This comparison, not a reading of the words, decides
// where a new row goes. It is constexpr so that the static_assert can evaluate it during the
// build.
constexpr bool by_name(const CommandEntry& a, const CommandEntry& b) { return a.name < b.name; }

// Lookup is a binary search; keep the table in order when adding a command.
static_assert(std::adjacent_find(kCommands.begin(), kCommands.end(),
                                 [](const CommandEntry& a, const CommandEntry& b) {
                                   // adjacent_find stops at the first neighbouring pair whose left
                                   // name is not below the right, which catches both a row out of
                                   // order and two rows with the same name. Reaching end means
                                   // every pair is strictly ascending. Swapping the apply_tweak
                                   // and apply_tweaks rows, or adding a second apply_tweak, would
                                   // stop the build here.
                                   return !by_name(a, b);
                                 }) == kCommands.end(),
              "command table must be sorted by name without repeats");

}  // namespace

// The std::array converts to a span over the same static rows, so nothing is copied and the span
// stays valid for the whole run. Its order is the one the static_assert checks.
std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  // The mixed comparator takes an entry and the wanted string_view, so lower_bound searches by
  // name without building an entry. It finds the first row whose name is not below the wanted one.
  const auto it = std::lower_bound(
      kCommands.begin(), kCommands.end(), name,
      [](const CommandEntry& entry, std::string_view wanted) { return entry.name < wanted; });
  // lower_bound lands on the matching row when there is one, else on the next larger name, so
  // equality must still be checked. Traced: "apply_twea" sorts just before "apply_tweak", lands
  // there, differs, and gives nullptr. An empty name lands on the first row and differs likewise,
  // and "zzz" is above every name and lands on end. Case is not folded, so "Apply_tweak" never
  // matches.
  if (it == kCommands.end() || it->name != name) return nullptr;
  // The pointer is into the static array, so the dispatcher can copy it into an async task that
  // outlives the host's call.
  return &*it;
}

}  // namespace zintrel
