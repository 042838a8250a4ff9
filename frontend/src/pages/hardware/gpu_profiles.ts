// The three power profiles of the first graphics card, every wattage taken from the limits the
// card reports.
import type { GpuPowerInfo } from '../../api/gpu_power';
import { roundHalfUp } from './thermal';

export type ProfileKey = 'silent' | 'standard' | 'gaming';

/** In the order they are offered. */
export const PROFILE_KEYS: readonly ProfileKey[] = ['silent', 'standard', 'gaming'];

export interface ProfileTarget {
  watts: number;
  /** The clock ceiling to lock, or null for an automatic clock. */
  lockClockMhz: number | null;
}

/**
 * What a profile sets: Gaming the maximum with the clock locked at the card's maximum clock;
 * Standard and Silent 85 % and 60 % of the default (else the maximum), never below the minimum.
 * None without both limits.
 */
export function profileTarget(info: GpuPowerInfo, key: ProfileKey): ProfileTarget | null {
  if (info.min_w === null || info.max_w === null) return null;
  if (key === 'gaming') return { watts: info.max_w, lockClockMhz: info.max_clock_mhz };
  const base = info.default_w ?? info.max_w;
  const share = key === 'standard' ? 0.85 : 0.6;
  return { watts: Math.max(info.min_w, roundHalfUp(base * share)), lockClockMhz: null };
}

/**
 * The first profile whose watts and clock locking the card shows now, or null when none does
 * (the card then runs a limit of its own, and no profile counts as active).
 */
export function matchingProfile(info: GpuPowerInfo): ProfileKey | null {
  const locked =
    info.max_clock_mhz !== null && info.current_clock_mhz !== null && info.current_clock_mhz >= info.max_clock_mhz;
  const match = PROFILE_KEYS.find((key) => {
    const target = profileTarget(info, key);
    return target !== null && target.watts === info.current_w && (target.lockClockMhz !== null) === locked;
  });
  return match ?? null;
}

/** The profile to select at mount: the matching one, else Standard. */
export const detectActiveProfile = (info: GpuPowerInfo): ProfileKey => matchingProfile(info) ?? 'standard';
