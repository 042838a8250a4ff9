// The change ledger: the audit log grouped by day, with a filter for failed entries, a revert
// button on applied tweaks, and a button that clears the history.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { clearAuditLog, listAuditLog, type AuditEntry } from '../../api/audit_log';
import { rollbackTweak } from '../../api/tweaks';
import { PanelHeader, StatusChip } from '../../components';
import { LineIcon } from '../../components/icons';
import { listedTweakName } from '../../features/tweaks/tweak_names';
import { fillPlaceholders, type LangCode, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import { useLatestRequest } from '../../lib/hooks/use_latest_request';
import type { PushToast, TweakDescriptor } from '../../shell/types';
import { canRevert, failedCount, groupByDay, shownEntries } from './ledger_entries';
import { LedgerRow } from './LedgerRow';

export interface ChangeLedgerCardProps {
  s: UiTexts;
  lang: LangCode;
  tweaks: TweakDescriptor[];
  onChanged: () => Promise<void>;
  pushToast: PushToast;
}

export function ChangeLedgerCard({ s, lang, tweaks, onChanged, pushToast }: ChangeLedgerCardProps) {
  const [entries, setEntries] = useState<AuditEntry[] | null>(null);
  const [revertingId, setRevertingId] = useState<string | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [failedOnly, setFailedOnly] = useState(false);
  // A load's reply counts only while no newer load, clear or unmount came after it.
  const loads = useLatestRequest();
  const clearing = useGuardedAction(pushToast);
  const reverting = useGuardedAction(pushToast);

  const load = useCallback(() => {
    const current = loads.start();
    return listAuditLog().then(
      (reply) => {
        if (current()) setEntries(reply);
      },
      (error: unknown) => {
        if (!current()) return;
        setLoadError(errorMessage(error));
        setEntries((shown) => shown ?? []);
      },
    );
  }, [loads]);

  const refresh = useCallback(async () => {
    setLoadError(null);
    await load();
  }, [load]);

  useEffect(() => {
    void load();
  }, [load]);

  const appliedIds = useMemo(
    () => new Set(tweaks.filter((tweak) => tweak.applied).map((tweak) => tweak.id)),
    [tweaks],
  );

  function clear() {
    void clearing.run(async () => {
      await clearAuditLog();
      loads.drop();
      setEntries([]);
      pushToast('success', s.ledger.cleared);
    });
  }

  function revert(id: string) {
    const name = listedTweakName(s, tweaks, id);
    void reverting.run(async () => {
      setRevertingId(id);
      try {
        await rollbackTweak(id);
        await onChanged();
        pushToast('success', fillPlaceholders(s.toasts.rolledBack, { name }));
        // Shows the new entry on top; the tweak's buttons go with it no longer applied.
        await refresh();
      } finally {
        setRevertingId(null);
      }
    });
  }

  const clearButton =
    entries !== null && entries.length > 0 ? (
      <button type="button" className="tool-secondary-action" disabled={clearing.busy} onClick={clear}>
        {clearing.busy ? s.ledger.clearing : s.ledger.clear}
      </button>
    ) : undefined;

  return (
    <section className="tool-panel" aria-busy={entries === null} data-card="change-ledger">
      <PanelHeader title={s.ledger.title} description={s.ledger.subtitle} actions={clearButton} />
      {entries === null ? (
        <StatusChip busy>{s.scheduledTasks.refreshing}</StatusChip>
      ) : (
        <>
          {loadError !== null && (
            <LoadErrorBlock text={loadError} label={s.scheduledTasks.refresh} onRefresh={() => void refresh()} />
          )}
          {entries.length > 0 && (
            <FailedFilterBar
              s={s}
              total={entries.length}
              failed={failedCount(entries)}
              on={failedOnly}
              onToggle={() => setFailedOnly((on) => !on)}
            />
          )}
          <LedgerBody
            s={s}
            lang={lang}
            entries={entries}
            shown={shownEntries(entries, failedOnly)}
            showEmpty={loadError === null}
            nameOf={(id) => listedTweakName(s, tweaks, id)}
            appliedIds={appliedIds}
            revertingId={revertingId}
            onRevert={revert}
          />
        </>
      )}
    </section>
  );
}

function LoadErrorBlock({ text, label, onRefresh }: { text: string; label: string; onRefresh: () => void }) {
  return (
    <div className="tool-status mb-3 justify-between" data-tone="error" role="alert">
      <span className="min-w-0">{text}</span>
      <button type="button" className="tool-secondary-action flex-none" onClick={onRefresh}>
        {label}
      </button>
    </div>
  );
}

interface FailedFilterBarProps {
  s: UiTexts;
  total: number;
  failed: number;
  on: boolean;
  onToggle: () => void;
}

function FailedFilterBar({ s, total, failed, on, onToggle }: FailedFilterBarProps) {
  return (
    <div className="mb-2 flex flex-wrap items-center justify-between gap-3 text-[12px] text-ink-2">
      <span>
        <b className="text-ink">{total}</b> {s.ledger.title}
      </span>
      <button
        type="button"
        className="tool-secondary-action ledger-filter"
        aria-pressed={on}
        onClick={onToggle}
      >
        × {s.ledger.failed} <b>{failed}</b>
      </button>
    </div>
  );
}

interface LedgerBodyProps {
  s: UiTexts;
  lang: LangCode;
  entries: AuditEntry[];
  shown: AuditEntry[];
  showEmpty: boolean;
  nameOf: (id: string) => string;
  appliedIds: ReadonlySet<string>;
  revertingId: string | null;
  onRevert: (id: string) => void;
}

function LedgerBody({ s, lang, entries, shown, showEmpty, nameOf, appliedIds, revertingId, onRevert }: LedgerBodyProps) {
  if (entries.length === 0) {
    if (!showEmpty) return null;
    return (
      <div className="tool-empty flex flex-col items-center gap-2">
        <HistoryIcon size={22} />
        <span>{s.ledger.empty}</span>
      </div>
    );
  }
  if (shown.length === 0) {
    return <StatusChip>{fillPlaceholders(s.search.noResults, { query: s.ledger.failed })}</StatusChip>;
  }
  return (
    <ol className="m-0 list-none p-0">
      {groupByDay(shown, lang).map((group, index) => (
        <li key={`${index}-${group.key}`} className="mt-3 first:mt-0" data-ledger-day="">
          <h3 className="m-0 mb-1 text-[11px] font-semibold uppercase tracking-wide text-ink-3">{group.heading}</h3>
          <ol className="m-0 list-none p-0">
            {group.entries.map((entry, row) => (
              <LedgerRow
                key={`${entry.ts}-${row}`}
                s={s}
                lang={lang}
                entry={entry}
                targetName={nameOf(entry.target)}
                revertable={canRevert(entry, appliedIds)}
                revertingId={revertingId}
                onRevert={onRevert}
              />
            ))}
          </ol>
        </li>
      ))}
    </ol>
  );
}

function HistoryIcon({ size }: { size: number }) {
  return (
    <LineIcon size={size}>
      <path d="M3 12a9 9 0 1 0 3-6.7L3 8" />
      <path d="M3 3v5h5" />
      <path d="M12 7v5l3 2" />
    </LineIcon>
  );
}
