// What the 3D V-Cache panel derives from the back end's records.
import type { CcdInfo, X3dProcess, X3dReport } from '../../api/x3d';
import { formatBytes, type UiTexts } from '../../i18n';

/** The die with the largest cache, when the report names one that exists. */
export function vcacheDie(report: X3dReport): CcdInfo | null {
  if (report.vcache_ccd === null) return null;
  return report.ccds[report.vcache_ccd] ?? null;
}

/** Why there is nothing to align, or null when there is. */
export function statusNote(s: UiTexts, report: X3dReport): string | null {
  switch (report.status) {
    case 'single_die':
      return s.x3d.singleDie;
    case 'uniform_cache':
      return s.x3d.uniformCache;
    case 'unavailable':
      return s.x3d.unavailable;
    default:
      return null;
  }
}

/** Pinned to the die exactly; a mask that could not be read never is. */
export function isAligned(process: X3dProcess, die: CcdInfo | null): boolean {
  return die !== null && process.affinity !== null && process.affinity === die.mask;
}

/** Whole MiB, halves up: 1.5 MiB reads 2. */
export function dieMegabytes(l3Bytes: number): number {
  return Math.floor(l3Bytes / 1048576 + 0.5);
}

/** "12.3% · 1.50 GB". */
export function usageLine(process: X3dProcess): string {
  return `${process.cpu_pct.toFixed(1)}% \u00b7 ${formatBytes(process.memory_bytes)}`;
}
