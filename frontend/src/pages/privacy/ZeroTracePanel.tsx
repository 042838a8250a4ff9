// The zero-trace tools: the purge of Windows' standby memory list. The purge may wait on the
// administrator prompt for as long as it stays open; the button says so meanwhile.
import { useState } from 'react';
import { purgeStandbyMemory, type PurgeResult } from '../../api/system';
import { AdminBadge } from '../../components';
import type { UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import type { PushToast } from '../../shell/types';
import { useMounted } from '../../lib/hooks/use_mounted';
import { purgeResultText } from './purge';
import './privacy.css';

export interface ZeroTracePanelProps {
  s: UiTexts;
  pushToast: PushToast;
}

function PurgeBox({ s, pushToast }: ZeroTracePanelProps) {
  const [purging, setPurging] = useState(false);
  const [result, setResult] = useState<PurgeResult | null>(null);
  const mounted = useMounted();

  const purge = async () => {
    setPurging(true);
    setResult(null);
    try {
      const reply = await purgeStandbyMemory();
      if (mounted.current) setResult(reply);
    } catch (error) {
      pushToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setPurging(false);
    }
  };

  return (
    <div className="zero-trace-box" data-testid="memory-purge">
      <h3 className="zero-trace-box-title">
        {s.zeroTrace.purgeTitle}
        <AdminBadge label={s.badges.admin} />
      </h3>
      <p className="zero-trace-box-body">{s.zeroTrace.purgeBody}</p>
      {result !== null && (
        <p className="zero-trace-result" data-testid="purge-result">
          {purgeResultText(s, result)}
        </p>
      )}
      <button type="button" className="zero-trace-button" disabled={purging} onClick={() => void purge()}>
        {purging && <span className="tool-status-spinner" aria-hidden="true" />}
        {purging ? s.zeroTrace.purging : s.zeroTrace.purgeButton}
      </button>
      <p className="zero-trace-note">{s.zeroTrace.purgeLimit}</p>
    </div>
  );
}

export function ZeroTracePanel({ s, pushToast }: ZeroTracePanelProps) {
  return (
    <section className="tool-panel zero-trace" data-testid="zero-trace">
      <header className="zero-trace-head">
        <h2 className="panel-title">{s.zeroTrace.title}</h2>
        <p>{s.zeroTrace.subtitle}</p>
      </header>
      <div className="zero-trace-boxes">
        <PurgeBox s={s} pushToast={pushToast} />
      </div>
    </section>
  );
}
