// Every tweak's line icon, chosen from words of its id; the first pattern that fits wins, so
// the order of the table decides ties ("disable_telemetry_tasks" is a privacy shield, not a
// task screen).
import type { ReactNode } from 'react';
import { BOLT_DRAWING, LineIcon } from '../../components/icons';

export type TweakIconKind =
  | 'memory'
  | 'gpu'
  | 'camera'
  | 'power'
  | 'stopwatch'
  | 'bolt'
  | 'chip'
  | 'network'
  | 'folder'
  | 'pin'
  | 'shieldCheck'
  | 'magnifier'
  | 'moon'
  | 'screenBars'
  | 'screenPulse';

const PATTERNS: readonly (readonly [TweakIconKind, readonly string[]])[] = [
  ['memory', ['kernel', 'memory', 'ram']],
  ['gpu', ['gpu', 'hags']],
  ['camera', ['dvr', 'recall', 'record']],
  ['power', ['startup', 'boot']],
  ['stopwatch', ['timer', 'delay']],
  ['bolt', ['power', 'energy', 'boost', 'parking', 'idle']],
  ['chip', ['cpu', 'priority', 'responsiveness', 'core', 'processor']],
  ['network', ['network', 'tcp', 'nagle', 'dns']],
  ['folder', ['file', 'folder', 'extension']],
  ['pin', ['location']],
  ['shieldCheck', ['telemetry', 'tracking', 'advertising', 'tailored', 'feedback', 'cortana', 'privacy']],
  ['magnifier', ['search', 'bing']],
  ['moon', ['dark']],
  ['screenBars', ['taskbar', 'menu', 'start', 'fullscreen', 'visual', 'animation', 'transparen']],
  ['screenPulse', ['frozen', 'task']],
];

/** The icon of the first pattern with a word inside `id`, or none (the category's icon). */
export function tweakIconKind(id: string): TweakIconKind | null {
  for (const [kind, words] of PATTERNS) {
    if (words.some((word) => id.includes(word))) return kind;
  }
  return null;
}

const DRAWINGS: Readonly<Record<TweakIconKind, ReactNode>> = {
  memory: (
    <>
      <rect x="2.5" y="7" width="19" height="8" rx="1.5" />
      <path d="M7 9.5v3M12 9.5v3M17 9.5v3M5 15v3M9.7 15v3M14.3 15v3M19 15v3" />
    </>
  ),
  gpu: (
    <>
      <rect x="2.5" y="5.5" width="19" height="11" rx="1.5" />
      <circle cx="15" cy="11" r="3" />
      <path d="M5.5 9h2M5.5 13h2M6 16.5v2.5M10 16.5v2.5M14 16.5v2.5" />
    </>
  ),
  camera: (
    <>
      <rect x="2.5" y="6.5" width="13" height="11" rx="2" />
      <path d="M15.5 10.5l6-3.5v10l-6-3.5" />
      <path d="M9 9.5v5M6.5 12h5" />
    </>
  ),
  power: (
    <>
      <path d="M7.5 6.8a7 7 0 1 0 9 0" />
      <path d="M12 3.5v8" />
      <path d="M17.5 3h3v3" />
    </>
  ),
  stopwatch: (
    <>
      <circle cx="12" cy="13.5" r="7.5" />
      <path d="M12 13.5V9.5M10 2.5h4M12 2.5V6M18 6.5l1.5-1.5" />
    </>
  ),
  bolt: BOLT_DRAWING,
  chip: (
    <>
      <rect x="5.5" y="5.5" width="13" height="13" rx="1.5" />
      <rect x="9" y="9" width="6" height="6" rx="0.5" />
      <path d="M9.5 2.5v3M14.5 2.5v3M9.5 18.5v3M14.5 18.5v3M2.5 9.5h3M2.5 14.5h3M18.5 9.5h3M18.5 14.5h3" />
    </>
  ),
  network: (
    <>
      <rect x="9" y="2.5" width="6" height="5" rx="1" />
      <rect x="2.5" y="16.5" width="6" height="5" rx="1" />
      <rect x="15.5" y="16.5" width="6" height="5" rx="1" />
      <path d="M12 7.5v4.5M5.5 16.5V12h13v4.5" />
    </>
  ),
  folder: (
    <>
      <path d="M3 6.5a1.5 1.5 0 0 1 1.5-1.5h4.5l2 2.5h8.5A1.5 1.5 0 0 1 21 9v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18z" />
      <path d="M7.5 12.5h9M7.5 16h6" />
    </>
  ),
  pin: (
    <>
      <path d="M12 21.5s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11z" />
      <circle cx="12" cy="10.5" r="2.3" />
    </>
  ),
  shieldCheck: (
    <>
      <path d="M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6l7-3z" />
      <path d="M8.8 12l2.2 2.2 4.2-4.4" />
    </>
  ),
  magnifier: (
    <>
      <circle cx="11" cy="11" r="6.5" />
      <path d="M16 16l4.5 4.5" />
    </>
  ),
  moon: <path d="M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z" />,
  screenBars: (
    <>
      <rect x="2.5" y="4" width="19" height="16" rx="2" />
      <path d="M2.5 8h19M2.5 16h19M6 18h2.5M10.5 18H13" />
    </>
  ),
  screenPulse: (
    <>
      <rect x="2.5" y="4" width="19" height="14" rx="2" />
      <path d="M5.5 11h3l1.5-3 3 6 1.5-3h4M8 21h8" />
    </>
  ),
};

/** One drawing of the tweak icon set, for other pages that show the same symbol. */
export function TweakKindIcon({ kind, size = 24 }: { kind: TweakIconKind; size?: number }) {
  return (
    <LineIcon size={size} strokeWidth={1.65} data-tweak-icon={kind}>
      {DRAWINGS[kind]}
    </LineIcon>
  );
}

export interface TweakIconProps {
  id: string;
  fallback: ReactNode;
}

export function TweakIcon({ id, fallback }: TweakIconProps) {
  const kind = tweakIconKind(id);
  return kind === null ? <>{fallback}</> : <TweakKindIcon kind={kind} />;
}
