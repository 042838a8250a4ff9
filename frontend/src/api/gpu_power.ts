// The first graphics card's power limit and clock lock.
import { call } from './commands';

/** A `gpu_power_info` answer; unless `supported`, every figure is null. */
export interface GpuPowerInfo {
  supported: boolean;
  current_w: number | null;
  default_w: number | null;
  min_w: number | null;
  max_w: number | null;
  default_is_max: boolean;
  max_clock_mhz: number | null;
  current_clock_mhz: number | null;
}

export const gpuPowerInfo = () => call('gpu_power_info');
/** Sets the limit in watts and locks the clock under `lockClockMhz`, or releases it for null. */
export const setGpuProfile = (watts: number, lockClockMhz: number | null) =>
  call('set_gpu_profile', { watts, lockClockMhz });
