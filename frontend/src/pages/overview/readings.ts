// The overview's readings, worked out from the newest of the shell's samples.
import type { LangCode } from '../../i18n';
import type { Sample } from '../../shell/types';

/** The value when it is a finite percentage from 0 to 100, else missing. */
export function percentOrNull(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= 100 ? value : null;
}

export function memoryPercent(sample: Sample): number | null {
  return sample.ramTotal > 0 ? percentOrNull((sample.ramUsed / sample.ramTotal) * 100) : null;
}

export const MISSING = '—';

/** "42%" in the digits of `lang`, or "—" without a sign. */
export function percentText(value: number | null, lang: LangCode): string {
  return value === null ? MISSING : `${value.toLocaleString(lang, { maximumFractionDigits: 0 })}%`;
}

const GIB = 1024 ** 3;

/** "7.8 / 15.9 GiB". */
export function memoryAmounts(sample: Sample, lang: LangCode): string {
  const gib = (bytes: number) => (bytes / GIB).toLocaleString(lang, { maximumFractionDigits: 1 });
  return `${gib(sample.ramUsed)} / ${gib(sample.ramTotal)} GiB`;
}
