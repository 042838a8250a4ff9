// The gaming overlay's tools: the overlay window, its snapshot and the frame counter.
import { call } from './commands';

/** An `fps_status` answer. */
export interface FpsStatus {
  /** The frame counter holds its trace session. */
  running: boolean;
  /** The program runs with administrator rights, which a trace session needs. */
  elevated: boolean;
}

/** An `fps_snapshot` answer: the figures of one process; null where a figure was not finite. */
export interface FrameStats {
  fps: number | null;
  frametime_ms: number | null;
  /** The 1 % low; null below 100 frames of history. */
  low1_fps: number | null;
  sample_frames: number;
}

/** The program that owns the foreground window. */
export interface ForegroundProcess {
  /** Its executable's file name without the trailing ".exe". */
  name: string;
  pid: number;
  /** Its priority class: "Normal", "Low", "High", "Realtime", "Below normal", "Above normal" or "Unknown". */
  priority: string;
}

/** What the load figures suggest holds the frame rate back. */
export type Bottleneck = 'gpu' | 'cpu' | 'balanced' | 'idle';

/**
 * A `hud_snapshot` answer: everything the overlay shows, every key always present. Memory in MiB;
 * a figure that could not be read, or was not finite, is null.
 */
export interface HudSnapshot {
  cpu_pct: number | null;
  ram_used_mb: number;
  ram_total_mb: number;
  /** The first graphics card's figures; null without a card. */
  gpu_pct: number | null;
  gpu_temp_c: number | null;
  vram_used_mb: number | null;
  vram_total_mb: number | null;
  bottleneck: Bottleneck;
  /** Null without a foreground window, or when its process cannot be queried. */
  foreground: ForegroundProcess | null;
  /** The foreground process's frame figures; null without recent frames. */
  fps: FrameStats | null;
}

export const fpsStatus = () => call('fps_status');
export const startFpsCapture = () => call('start_fps_capture');
export const stopFpsCapture = () => call('stop_fps_capture');
export const fpsSnapshot = (pid: number) => call('fps_snapshot', { pid });
export const hudSnapshot = () => call('hud_snapshot');

// The overlay window, driven from the main window; the overlay's own page may only read the
// compact flag.
export const openHudOverlay = () => call('open_hud_overlay');
export const closeHudOverlay = () => call('close_hud_overlay');
export const hudIsOpen = () => call('hud_is_open');
export const hudIsCompact = () => call('hud_is_compact');
export const setHudCompact = (compact: boolean) => call('set_hud_compact', { compact });
export const setHudClickThrough = (enabled: boolean) => call('set_hud_click_through', { enabled });
/** Fits the calling window to a logical size. */
export const setWindowSize = (width: number, height: number) => call('plugin:window|set_size', { width, height });
