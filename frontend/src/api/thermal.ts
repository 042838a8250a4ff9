// The live temperatures and the processor's rated clock.
import { call } from './commands';

/** One graphics card as `nvidia-smi` reported it; a figure it gave no number for is null. */
export interface GpuReading {
  name: string;
  temp_c: number | null;
  utilization_pct: number | null;
  vram_used_mb: number | null;
  vram_total_mb: number | null;
  fan_pct: number | null;
  power_w: number | null;
  power_limit_w: number | null;
  driver_version: string | null;
}

/** A `thermal_report` answer; a source that could not be read is null or empty. */
export interface ThermalReport {
  cpu_temp_c: number | null;
  cpu_source: 'acpi' | 'unavailable';
  gpus: GpuReading[];
  gpu_source: 'nvidia-smi' | 'none';
}

/** A `cpu_clock` answer: the highest rated clock in MHz, or null when Windows gave none. */
export interface CpuClockInfo {
  max_mhz: number;
}

export const thermalReport = () => call('thermal_report');
export const cpuClock = () => call('cpu_clock');
