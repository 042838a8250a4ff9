// What the shell holds for the whole life of the window and hands to its parts and pages.
import type { CleanupTarget } from '../api/cleanup';
import type { TweakCategory, TweakDescriptor } from '../api/tweaks';
import type { LangCode, UiTexts } from '../i18n';

export type { PlannedChange, TweakCategory, TweakDescriptor } from '../api/tweaks';
export type { CleanupResult, CleanupTarget } from '../api/cleanup';

/** The maintenance page's key, which is also its tweaks' category: the back end's word. */
export const MAINTENANCE = 'manutenzione' satisfies TweakCategory & PageKey;

/** One `system_stats` reading; `cpu` is null when the back end had no finite value. */
export interface Sample {
  cpu: number | null;
  ramUsed: number;
  ramTotal: number;
}

export type ToastKind = 'success' | 'error';
export type PushToast = (kind: ToastKind, message: string) => void;

export interface Toast {
  id: number;
  kind: ToastKind;
  message: string;
}

export type PageKey =
  | 'overview'
  | 'profiles'
  | 'ledger'
  | 'scan'
  | 'health'
  | 'hardware'
  | 'performance'
  | 'gaming'
  | 'privacy'
  | 'ui'
  | 'startup'
  | 'manutenzione';

/** The automatic memory clean's status for the scan page; none while it is off. */
export interface RamAutoStatus {
  next: Date;
  last: { at: number; freedBytes: number } | null;
  lastError: string | null;
}

/**
 * Everything the shell offers the pages. Each page takes what its section list needs
 * (the page-mount table); the rest it ignores.
 */
export interface PageProps {
  s: UiTexts;
  lang: LangCode;
  tweaks: TweakDescriptor[];
  cleanupTargets: CleanupTarget[];
  samples: Sample[];
  busyId: string | null;
  authed: boolean;
  autoMinutes: number;
  auto: RamAutoStatus | null;
  pushToast: PushToast;
  onNavigate: (page: PageKey) => void;
  onChanged: () => Promise<void>;
  /** The shell's reload of both lists, without a notice of its own: rejects when it fails. */
  onFixed: () => Promise<unknown>;
  onApply: (tweak: TweakDescriptor) => Promise<void>;
  onChangeAuto: (minutes: number) => void;
  onRequireAuth: () => void;
  onRun: (target: CleanupTarget) => void;
  onExplain: () => void;
}
