// Every back-end command the front end calls: its name, the arguments it takes and the reply it
// gives. `call` is the one way to them; the area modules beside this file name each call. A
// reply typed `unknown` is one the front end does not read.
import { invoke } from '../host';
import type { AppCacheCleanResult, AppCacheItem } from './app_caches';
import type { AuditEntry } from './audit_log';
import type { BrowserCacheEntry, BrowserCleanupResult } from './browsers';
import type { CleanupPreview, CleanupResult, CleanupTarget } from './cleanup';
import type { CookieBrowserScan, CookieCleanResult } from './cookies';
import type { CrashReport } from './crash_reports';
import type { OpenDialogOptions, SaveDialogOptions, WindowOperation } from './desktop';
import type { DriftCheckResult } from './drift_watch';
import type { DriverAudit, DriverUpdateSearch, InstallOutcome } from './drivers';
import type { DuplicateGroup, LargeFile, ShredResult } from './files';
import type { GameEntry } from './game_sessions';
import type { GpuPowerInfo } from './gpu_power';
import type { BaselineRun, CpuBenchmarkResult, HealthReportResponse, HealthSnapshot } from './health';
import type { DefragOutcome, DiskHealth, DiskOptResult, DriveInfo } from './maintenance';
import type { FpsStatus, FrameStats, HudSnapshot } from './overlay';
import type { ImportedProfile, TweakProfile } from './profiles';
import type { RepairJob, RepairOutcome } from './repair';
import type { ComparisonRequest, ProfileComparison } from './report';
import type { ScheduledTaskEntry, StartupItem } from './startup';
import type { PurgeResult, RamCleanResult, SystemProfile, SystemStats } from './system';
import type { CpuClockInfo, ThermalReport } from './thermal';
import type { TweakAdvice, TweakDescriptor } from './tweaks';
import type { UpdateRecord } from './updater';
import type { AffinityMask, X3dProcess, X3dReport } from './x3d';

type NoArgs = Record<string, never>;

interface Command<Args, Reply> {
  args: Args;
  reply: Reply;
}

export interface Commands {
  // Tweaks
  list_tweaks: Command<NoArgs, TweakDescriptor[]>;
  apply_tweak: Command<{ id: string }, unknown>;
  rollback_tweak: Command<{ id: string }, unknown>;
  apply_tweaks: Command<{ ids: string[] }, string[]>;
  rollback_tweaks: Command<{ ids: string[] }, string[]>;
  scan_relevant_ids: Command<NoArgs, string[]>;
  advise_tweaks: Command<{ ids: string[] }, TweakAdvice[]>;
  // Cleanup
  list_cleanup_targets: Command<NoArgs, CleanupTarget[]>;
  run_cleanup: Command<{ id: string }, CleanupResult>;
  run_cleanup_selected: Command<{ id: string; names: string[] }, CleanupResult>;
  preview_cleanup: Command<{ id: string }, CleanupPreview>;
  list_browser_cleanup: Command<NoArgs, BrowserCacheEntry[]>;
  run_browser_cleanup: Command<{ id: string }, BrowserCleanupResult>;
  // Cookie databases and application caches
  scan_cookies: Command<NoArgs, CookieBrowserScan[]>;
  clean_cookies: Command<{ browsers: string[] }, CookieCleanResult>;
  restore_cookies: Command<{ browser: string }, unknown>;
  cookie_whitelist: Command<NoArgs, string[]>;
  set_cookie_whitelist: Command<{ entries: string[] }, unknown>;
  reset_cookie_whitelist: Command<NoArgs, unknown>;
  scan_app_caches: Command<NoArgs, AppCacheItem[]>;
  clean_app_caches: Command<{ ids: string[] }, AppCacheCleanResult>;
  // File scans, moves to the Recycle Bin and shredding
  delete_files: Command<{ paths: string[] }, CleanupResult>;
  scan_duplicates: Command<{ root: string }, DuplicateGroup[]>;
  scan_large_files: Command<{ root: string; minBytes: number }, LargeFile[]>;
  shred_files: Command<{ paths: string[] }, ShredResult>;
  // Audit log and crash reports
  list_audit_log: Command<NoArgs, AuditEntry[]>;
  clear_audit_log: Command<NoArgs, unknown>;
  list_crash_reports: Command<NoArgs, CrashReport[]>;
  clear_crash_reports: Command<NoArgs, unknown>;
  // Drift watch
  check_update_drift: Command<NoArgs, DriftCheckResult>;
  drift_watch_enabled: Command<NoArgs, boolean>;
  set_drift_watch: Command<{ enabled: boolean }, boolean>;
  // Profiles and the tuning report
  list_profiles: Command<NoArgs, TweakProfile[]>;
  capture_profile: Command<{ name: string }, TweakProfile>;
  save_profile: Command<{ profile: TweakProfile }, unknown>;
  delete_profile: Command<{ name: string }, unknown>;
  write_profile_file: Command<{ path: string; profile: TweakProfile }, unknown>;
  read_profile_file: Command<{ path: string }, ImportedProfile>;
  compare_kavrin_profiles: Command<{ leftName: string; rightName: string }, ProfileComparison>;
  preview_kavrin_report: Command<{ comparison: ComparisonRequest | null }, string>;
  save_kavrin_report: Command<{ comparison: ComparisonRequest | null }, boolean>;
  // The account: photos and the kept sign-in's token
  read_avatar: Command<{ email: string }, unknown>;
  save_avatar: Command<{ email: string; dataUrl: string }, unknown>;
  clear_avatar: Command<{ email: string }, unknown>;
  adopt_legacy_avatar: Command<{ email: string }, unknown>;
  discard_legacy_avatar: Command<NoArgs, unknown>;
  store_account_token: Command<{ token: string }, unknown>;
  read_account_token: Command<NoArgs, string | null>;
  clear_account_token: Command<NoArgs, unknown>;
  // Drivers
  driver_audit: Command<NoArgs, DriverAudit>;
  search_driver_updates: Command<NoArgs, DriverUpdateSearch>;
  install_driver_updates: Command<{ titles: string[] }, InstallOutcome>;
  reboot_pending: Command<NoArgs, boolean>;
  reboot_now: Command<NoArgs, unknown>;
  // Startup items and scheduled tasks
  list_startup_items: Command<NoArgs, StartupItem[]>;
  set_startup_enabled: Command<{ scope: string; location: string; name: string; enabled: boolean }, unknown>;
  list_scheduled_tasks: Command<NoArgs, ScheduledTaskEntry[]>;
  set_scheduled_task_enabled: Command<{ path: string; enabled: boolean }, unknown>;
  // Drives and maintenance
  list_drives_cmd: Command<NoArgs, DriveInfo[]>;
  disk_health: Command<{ drive: string }, DiskHealth>;
  optimize_disk: Command<{ drive: string }, DiskOptResult>;
  secure_defrag: Command<{ drive: string }, DefragOutcome>;
  flush_dns_cache: Command<NoArgs, unknown>;
  // System repair
  run_system_repair: Command<{ job: RepairJob }, RepairOutcome>;
  // System readings and the memory tools
  system_stats: Command<NoArgs, SystemStats>;
  system_profile: Command<NoArgs, SystemProfile>;
  clean_ram: Command<NoArgs, RamCleanResult>;
  purge_standby_memory: Command<NoArgs, PurgeResult>;
  thermal_report: Command<NoArgs, ThermalReport>;
  cpu_clock: Command<NoArgs, CpuClockInfo | null>;
  // The health score and the benchmarks
  health_report: Command<NoArgs, HealthReportResponse>;
  list_health_history: Command<NoArgs, HealthSnapshot[]>;
  run_baseline: Command<NoArgs, BaselineRun>;
  list_baselines: Command<NoArgs, BaselineRun[]>;
  cpu_benchmark: Command<{ budgetMs?: number | null }, CpuBenchmarkResult>;
  // The frame counter
  fps_status: Command<NoArgs, FpsStatus>;
  start_fps_capture: Command<NoArgs, unknown>;
  stop_fps_capture: Command<NoArgs, unknown>;
  fps_snapshot: Command<{ pid: number }, FrameStats | null>;
  // The overlay
  hud_snapshot: Command<NoArgs, HudSnapshot>;
  open_hud_overlay: Command<NoArgs, unknown>;
  close_hud_overlay: Command<NoArgs, unknown>;
  hud_is_open: Command<NoArgs, boolean>;
  hud_is_compact: Command<NoArgs, boolean>;
  set_hud_compact: Command<{ compact: boolean }, unknown>;
  set_hud_click_through: Command<{ enabled: boolean }, unknown>;
  // The graphics card's power profiles
  gpu_power_info: Command<NoArgs, GpuPowerInfo>;
  set_gpu_profile: Command<{ watts: number; lockClockMhz: number | null }, unknown>;
  // Game sessions
  game_sessions_enabled: Command<NoArgs, boolean>;
  list_game_sessions: Command<NoArgs, GameEntry[]>;
  set_game_sessions_enabled: Command<{ enabled: boolean }, unknown>;
  add_game_session: Command<{ path: string }, GameEntry>;
  remove_game_session: Command<{ path: string }, unknown>;
  // The core-die aligner
  x3d_report: Command<NoArgs, X3dReport>;
  x3d_processes: Command<NoArgs, X3dProcess[]>;
  x3d_align: Command<{ pid: number; mask: AffinityMask }, unknown>;
  x3d_reset: Command<{ pid: number }, unknown>;
  // The host's desktop services
  'plugin:window|is_maximized': Command<NoArgs, boolean>;
  /** Logical pixels. */
  'plugin:window|set_size': Command<{ width: number; height: number }, unknown>;
  'plugin:dialog|open': Command<{ options: OpenDialogOptions }, string | string[] | null>;
  'plugin:dialog|save': Command<{ options: SaveDialogOptions }, string | null>;
  'plugin:opener|open_url': Command<{ url: string }, unknown>;
  'plugin:process|restart': Command<NoArgs, unknown>;
  // The host's updater
  'plugin:updater|check': Command<NoArgs, UpdateRecord | null>;
}

type WindowCommands = { [O in WindowOperation as `plugin:window|${O}`]: Command<NoArgs, unknown> };

type AllCommands = Commands & WindowCommands;
export type CommandName = keyof AllCommands;
export type ArgsOf<C extends CommandName> = AllCommands[C]['args'];
export type ReplyOf<C extends CommandName> = AllCommands[C]['reply'];

/**
 * Calls `command` through the host. A command without arguments takes none here and is sent an
 * empty object. Rejects with the back end's error value unchanged.
 */
export function call<C extends CommandName>(
  command: C,
  ...args: ArgsOf<C> extends NoArgs ? [] : [ArgsOf<C>]
): Promise<ReplyOf<C>> {
  return invoke<ReplyOf<C>>(command, args[0]);
}
