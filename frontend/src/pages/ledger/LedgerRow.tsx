// One audit entry of the change ledger: its mark, what it touched, when, and the revert button
// where the entry's tweak can still be undone.
import type { AuditEntry } from '../../api/audit_log';
import { ledgerActionLabel } from '../../features/audit_log/action_labels';
import type { LangCode, UiTexts } from '../../i18n';
import { entryTime, targetIsTweak } from './ledger_entries';

export interface LedgerRowProps {
  s: UiTexts;
  lang: LangCode;
  entry: AuditEntry;
  /** The display name of the entry's target when it is a tweak, else the target itself. */
  targetName: string;
  revertable: boolean;
  revertingId: string | null;
  onRevert: (id: string) => void;
}

export function LedgerRow({ s, lang, entry, targetName, revertable, revertingId, onRevert }: LedgerRowProps) {
  const time = entryTime(entry.ts, lang);
  const detail = entry.detail ?? '';
  return (
    <li
      className="flex items-start gap-3 border-t border-line py-2.5 first:border-t-0"
      data-ledger-row=""
      data-success={entry.success}
    >
      <span className={`w-4 flex-none text-center font-bold ${entry.success ? 'text-ok' : 'text-danger'}`}>
        {entry.success ? '✓' : '×'}
      </span>
      <div className="min-w-0 flex-1">
        <div className="text-[13px] font-semibold text-ink [overflow-wrap:anywhere]" data-ledger-target="">
          {targetIsTweak(entry) ? targetName : entry.target}
        </div>
        <div className="mt-0.5 flex flex-wrap items-center gap-x-2 gap-y-1 text-[11.5px] text-ink-3">
          <span data-ledger-action="">{ledgerActionLabel(s, entry.action)}</span>
          {time.iso === null ? <span>{time.text}</span> : <time dateTime={time.iso}>{time.text}</time>}
          {entry.elevated && <span className="rounded border border-line px-1.5 py-px">{s.ledger.elevated}</span>}
          {!entry.success && <span className="text-danger">{s.ledger.failed}</span>}
        </div>
        {detail !== '' && (
          <p className={`mt-1 text-[11.5px] [overflow-wrap:anywhere] ${entry.success ? 'text-ink-2' : 'text-danger'}`}>
            {detail}
          </p>
        )}
      </div>
      {revertable && (
        <button
          type="button"
          className="tool-secondary-action flex-none"
          aria-label={`${s.ledger.revert} · ${targetName}`}
          disabled={revertingId !== null}
          onClick={() => onRevert(entry.target)}
        >
          {revertingId === entry.target ? '···' : s.ledger.revert}
        </button>
      )}
    </li>
  );
}
