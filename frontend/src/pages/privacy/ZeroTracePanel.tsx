// The zero-trace tools: the purge of Windows' standby memory list and the file shredder. The
// purge may wait on the administrator prompt for as long as it stays open; the button says so
// meanwhile. Choosing files is the only question the shredder asks; its warning stands always.
import { useState } from 'react';
import { openFileDialog } from '../../api/desktop';
import { shredFiles, type ShredResult } from '../../api/files';
import { purgeStandbyMemory, type PurgeResult } from '../../api/system';
import { AdminBadge } from '../../components';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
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

function ShredderBox({ s, pushToast }: ZeroTracePanelProps) {
  const [shredding, setShredding] = useState(false);
  const [result, setResult] = useState<ShredResult | null>(null);
  const mounted = useMounted();

  const shred = async () => {
    let chosen: string | string[] | null;
    try {
      chosen = await openFileDialog({ multiple: true });
    } catch (error) {
      pushToast('error', errorMessage(error));
      return;
    }
    if (chosen === null || !mounted.current) return;
    const paths = Array.isArray(chosen) ? chosen : [chosen];
    if (paths.length === 0) return;
    setShredding(true);
    setResult(null);
    try {
      const reply = await shredFiles(paths);
      if (mounted.current) setResult(reply);
      // Nothing destroyed of what was chosen is no success, though the text is the same.
      const kind = reply.shredded_count === 0 && reply.skipped_count > 0 ? 'error' : 'success';
      pushToast(kind, fillPlaceholders(s.zeroTrace.shredDone, { count: reply.shredded_count, size: formatBytes(reply.bytes_overwritten) }));
    } catch (error) {
      pushToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setShredding(false);
    }
  };

  return (
    <div className="zero-trace-box" data-testid="file-shredder">
      <h3 className="zero-trace-box-title">{s.zeroTrace.shredTitle}</h3>
      <p className="zero-trace-box-body">{s.zeroTrace.shredBody}</p>
      {result !== null && (
        <p className="zero-trace-summary" data-testid="shred-summary">
          {fillPlaceholders(s.zeroTrace.shredSummary, { shredded: result.shredded_count, skipped: result.skipped_count })}
        </p>
      )}
      {result?.touched_ssd === true && (
        <p className="zero-trace-caveat" data-testid="ssd-caveat">
          {s.zeroTrace.ssdCaveat}
        </p>
      )}
      <button type="button" className="zero-trace-button zero-trace-shred" disabled={shredding} onClick={() => void shred()}>
        {shredding && <span className="tool-status-spinner" aria-hidden="true" />}
        {shredding ? s.zeroTrace.shredding : s.zeroTrace.shredButton}
      </button>
      <p className="zero-trace-note zero-trace-warning">{s.zeroTrace.shredWarning}</p>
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
        <ShredderBox s={s} pushToast={pushToast} />
      </div>
    </section>
  );
}
