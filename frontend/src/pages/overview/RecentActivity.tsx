// The three newest entries of the change ledger, read once each time the page is shown.
import { useEffect, useState } from 'react';
import { listAuditLog, type AuditEntry } from '../../api/audit_log';
import { StatusChip } from '../../components';
import { displayedTexts } from '../../features/tweaks/shown_tweaks';
import type { LangCode, UiTexts } from '../../i18n';
import { replyGuard } from '../../lib/hooks/reply_guard';
import { NavIcon } from '../../shell/nav_icons';
import type { PageKey, TweakDescriptor } from '../../shell/types';
import { ActivityLabel } from './ActivityLabel';
import type { OverviewTexts } from './overview_texts';

const SHOWN_ENTRIES = 3;

type History = { state: 'loading' } | { state: 'error' } | { state: 'ready'; entries: AuditEntry[] };

/** "Jan 5, 03:04 PM" and its ISO form, or none when the time stamp is no date. */
export function activityTime(ts: number, lang: LangCode): { text: string; iso: string } | null {
  const date = new Date(ts * 1000);
  if (Number.isNaN(date.getTime())) return null;
  return {
    text: date.toLocaleString(lang, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' }),
    iso: date.toISOString(),
  };
}

/** The newest entries, and a retry that shows the loading line again and asks anew. */
function useHistory(): [History, () => void] {
  const [history, setHistory] = useState<History>({ state: 'loading' });
  const [reloads, setReloads] = useState(0);
  useEffect(() => {
    // A reply after the page was left or after a newer request is dropped.
    const guard = replyGuard();
    guard.follow(
      listAuditLog(),
      (entries) => setHistory({ state: 'ready', entries: entries.slice(0, SHOWN_ENTRIES) }),
      () => setHistory({ state: 'error' }),
    );
    return guard.cancel;
  }, [reloads]);
  const retry = () => {
    setHistory({ state: 'loading' });
    setReloads((count) => count + 1);
  };
  return [history, retry];
}

interface ActivityRowProps {
  entry: AuditEntry;
  s: UiTexts;
  t: OverviewTexts;
  lang: LangCode;
  tweaks: readonly TweakDescriptor[];
}

function ActivityRow({ entry, s, t, lang, tweaks }: ActivityRowProps) {
  const tweak = tweaks.find((candidate) => candidate.id === entry.target);
  const name = tweak === undefined ? null : displayedTexts(s, tweak).name;
  const time = activityTime(entry.ts, lang);
  return (
    <li className="flex flex-wrap items-center gap-x-2 gap-y-1 py-2 text-[12.5px]" data-activity-row="" data-success={entry.success}>
      <span className={`h-2 w-2 flex-none rounded-full ${entry.success ? 'bg-ok' : 'bg-danger'}`} aria-hidden="true" />
      <ActivityLabel entry={entry} s={s} fallback={t.activity} />
      {name !== null && (
        <span className="min-w-0 truncate text-ink-2" title={name} data-activity-tweak="">
          {name}
        </span>
      )}
      <span className={entry.success ? 'text-ink-3' : 'text-danger'}>{entry.success ? t.completed : s.ledger.failed}</span>
      {time !== null && (
        <time className="ml-auto text-ink-3 tabular-nums" dateTime={time.iso}>
          {time.text}
        </time>
      )}
    </li>
  );
}

export interface RecentActivityProps {
  s: UiTexts;
  t: OverviewTexts;
  lang: LangCode;
  tweaks: readonly TweakDescriptor[];
  onNavigate: (page: PageKey) => void;
}

export function RecentActivity({ s, t, lang, tweaks, onNavigate }: RecentActivityProps) {
  const [shown, retry] = useHistory();

  return (
    <section className="panel p-4" data-recent-activity={shown.state}>
      <div className="mb-2 flex items-center justify-between gap-3">
        <h2 className="type-card text-ink">{t.recent}</h2>
        <button type="button" className="text-[12px] font-semibold text-accent hover:underline" onClick={() => onNavigate('ledger')}>
          {t.viewHistory} →
        </button>
      </div>
      {shown.state === 'loading' && <StatusChip busy>{t.loadingHistory}</StatusChip>}
      {shown.state === 'error' && (
        <div className="flex flex-wrap items-center gap-3 text-[12.5px] text-danger">
          <span>{t.historyError}</span>
          <button
            type="button"
            className="font-semibold text-accent hover:underline"
            onClick={retry}
          >
            {t.retry} ↻
          </button>
        </div>
      )}
      {shown.state === 'ready' && shown.entries.length === 0 && (
        <div className="flex flex-col items-center gap-1 py-4 text-center text-ink-3">
          <NavIcon page="ledger" />
          <p className="text-[13px] font-semibold text-ink-2">{t.emptyHistory}</p>
          <p className="text-[12px]">{t.emptyHint}</p>
        </div>
      )}
      {shown.state === 'ready' && shown.entries.length > 0 && (
        <ul className="divide-y divide-line">
          {shown.entries.map((entry, index) => (
            <ActivityRow key={`${entry.ts}-${entry.action}-${index}`} entry={entry} s={s} t={t} lang={lang} tweaks={tweaks} />
          ))}
        </ul>
      )}
    </section>
  );
}
