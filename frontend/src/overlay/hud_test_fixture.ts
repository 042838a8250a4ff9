// The snapshot the overlay's tests start from, and frame figures to add to it.
import type { FrameStats, HudSnapshot } from '../api/overlay';

export const baseSnapshot: HudSnapshot = {
  cpu_pct: 41.5,
  ram_used_mb: 12288,
  ram_total_mb: 32768,
  gpu_pct: 72,
  gpu_temp_c: 72.4,
  vram_used_mb: 3000,
  vram_total_mb: 8192,
  bottleneck: 'balanced',
  foreground: { name: 'game', pid: 42, priority: 'Above normal' },
  fps: null,
};

export const frames = (low1: number | null): FrameStats => ({ fps: 143.5, frametime_ms: 6.9, low1_fps: low1, sample_frames: 200 });
