// The `ledger` page: the update drift watch and its finding, the crash reports, and the change
// ledger, top to bottom.
import type { PageProps } from '../../shell/types';
import './ledger.css';
import { ChangeLedgerCard } from './ChangeLedgerCard';
import { CrashReportsCard } from './CrashReportsCard';
import { DriftBanner } from './DriftBanner';
import { DriftWatchToggle } from './DriftWatchToggle';

export function LedgerPage({ s, lang, tweaks, onChanged, pushToast }: PageProps) {
  return (
    <div className="page-sections" data-page-body="ledger">
      <DriftWatchToggle s={s} pushToast={pushToast} />
      <DriftBanner s={s} tweaks={tweaks} onChanged={onChanged} pushToast={pushToast} />
      <CrashReportsCard s={s} pushToast={pushToast} />
      <ChangeLedgerCard s={s} lang={lang} tweaks={tweaks} onChanged={onChanged} pushToast={pushToast} />
    </div>
  );
}
