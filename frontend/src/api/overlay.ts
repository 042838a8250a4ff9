// The gaming overlay's tools: the frame counter (the overlay window's commands join it here).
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

export const fpsStatus = () => call('fps_status');
export const startFpsCapture = () => call('start_fps_capture');
export const stopFpsCapture = () => call('stop_fps_capture');
export const fpsSnapshot = (pid: number) => call('fps_snapshot', { pid });
