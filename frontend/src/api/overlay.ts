// The gaming overlay's tools: the frame counter and the overlay's snapshot (the overlay window's
// commands join them here).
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
