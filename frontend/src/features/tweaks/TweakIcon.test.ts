import { describe, expect, it } from 'vitest';
import { tweakIconKind, type TweakIconKind } from './TweakIcon';

// The icon of every tweak of the catalogue; null is the category's icon.
const ICONS: [TweakIconKind | null, string[]][] = [
  ['memory', ['keep_kernel_in_ram', 'disable_memory_integrity']],
  ['gpu', ['hardware_gpu_scheduling', 'games_gpu_priority']],
  ['camera', ['disable_game_dvr', 'disable_recall']],
  ['power', ['disable_startup_delay']],
  ['stopwatch', ['menu_show_delay', 'mouse_hover_delay', 'global_timer_resolution', 'reduce_keyboard_delay']],
  ['bolt', ['disable_power_throttling', 'power_plan_performance', 'turbo_boost', 'disable_core_parking', 'cpu_energy_performance', 'pcie_link_power']],
  ['chip', ['priority_separation', 'system_responsiveness', 'games_task_priority']],
  ['network', ['network_throttling_index', 'privacy_dns', 'network_latency', 'tcp_congestion_bbr']],
  ['folder', ['show_hidden_files', 'instant_folder_loading', 'show_file_extensions']],
  ['pin', ['disable_location_tracking']],
  ['shieldCheck', ['disable_telemetry_tasks', 'reset_advertising_id', 'disable_tailored_experiences', 'disable_app_launch_tracking', 'disable_feedback_requests', 'disable_cortana']],
  ['magnifier', ['disable_bing_search', 'hide_taskbar_search', 'disable_windows_search_service']],
  ['moon', ['dark_mode']],
  ['screenBars', ['taskbar_align_left', 'hide_taskbar_chat', 'disable_start_suggestions', 'disable_fullscreen_optimizations_global', 'hide_taskbar_widgets', 'disable_transparency', 'disable_window_animations', 'classic_context_menu']],
  ['screenPulse', ['auto_end_frozen_tasks']],
  [null, ['disable_drag_full_windows', 'disable_background_apps', 'turbo_gaming', 'usb_suspend_diagnostics', 'disable_copilot', 'disable_suggested_apps', 'disable_activity_history', 'disable_typing_personalization', 'disable_mouse_acceleration', 'disable_sticky_keys_prompt', 'reduce_input_lag', 'hybrid_short_threads', 'hybrid_long_threads', 'disable_delivery_optimization']],
];

describe('the tweak icon', () => {
  it.each(ICONS)('%s for %j', (kind, ids) => {
    for (const id of ids) expect(tweakIconKind(id), id).toBe(kind);
  });

  it('covers the whole catalogue', () => {
    expect(ICONS.flatMap(([, ids]) => ids)).toHaveLength(61);
  });

  it('tests the id as it is, case-sensitively', () => {
    expect(tweakIconKind('DARK_MODE')).toBeNull();
  });
});
