// Analysis of the whole volume, then a defragmentation on a hard disk or a retrim on anything
// else, with the live progress Windows' defragmenter prints.
import { useState } from 'react';
import { secureDefrag } from '../../api/maintenance';
import { AdminBadge, DetailsToggle } from '../../components';
import type { UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useHostEvent } from '../../lib/hooks/use_host_event';
import { useMounted } from '../../lib/hooks/use_mounted';
import type { PushToast } from '../../shell/types';
import type { DefragOutcome, DefragProgress } from './drive_records';

export interface SecureDefragCardProps {
  s: UiTexts;
  drive: string;
  mediaType: string;
  pushToast: PushToast;
}

/** Every event replaces the last, whatever drive it names; the subscription ends with the card. */
function useDefragProgress(): [DefragProgress | null, (next: DefragProgress | null) => void] {
  const [progress, setProgress] = useState<DefragProgress | null>(null);
  useHostEvent<DefragProgress>('secure-defrag-progress', setProgress);
  return [progress, setProgress];
}

function DefragProgressBlock({ s, progress }: { s: UiTexts; progress: DefragProgress | null }) {
  const phase = progress?.phase === 'analyze' ? s.secureDefrag.phaseAnalyze : s.secureDefrag.phaseOptimize;
  const percent = typeof progress?.percent === 'number' ? progress.percent : null;
  const line = progress?.line ?? '';
  return (
    <div className="defrag-progress" data-testid="defrag-progress">
      <div className="defrag-progress-head">
        <span className="defrag-progress-label">
          {phase} · {percent === null ? s.secureDefrag.working : `${Math.round(percent)}%`}
        </span>
        {line !== '' && (
          <span className="defrag-progress-line" title={line}>
            {line}
          </span>
        )}
      </div>
      <div className="defrag-track" data-indeterminate={percent === null}>
        {percent === null ? (
          <span className="defrag-sweep" />
        ) : (
          <span className="defrag-bar" style={{ width: `${percent}%` }} />
        )}
      </div>
    </div>
  );
}

function DefragResult({ s, outcome }: { s: UiTexts; outcome: DefragOutcome }) {
  return (
    <div className="defrag-result" data-testid="defrag-result">
      <strong>{outcome.operation === 'defrag' ? s.secureDefrag.doneDefrag : s.secureDefrag.doneRetrim}</strong>
      <p>{outcome.summary}</p>
      {outcome.analysis.length > 0 && (
        <DetailsToggle label={s.secureDefrag.analysisTitle}>
          <div className="defrag-analysis">
            {outcome.analysis.map((line, index) => (
              <p key={index}>{line}</p>
            ))}
          </div>
        </DetailsToggle>
      )}
    </div>
  );
}

export function SecureDefragCard({ s, drive, mediaType, pushToast }: SecureDefragCardProps) {
  const [running, setRunning] = useState(false);
  const [outcome, setOutcome] = useState<DefragOutcome | null>(null);
  const [progress, setProgress] = useDefragProgress();
  const mounted = useMounted();

  const start = async () => {
    setRunning(true);
    setOutcome(null);
    setProgress(null);
    try {
      const reply = await secureDefrag(drive);
      if (mounted.current) setOutcome(reply);
      pushToast('success', reply.summary);
    } catch (error) {
      pushToast('error', errorMessage(error));
    } finally {
      if (mounted.current) {
        setRunning(false);
        setProgress(null);
      }
    }
  };

  return (
    <div className="tool-panel defrag-card" data-testid="secure-defrag">
      <div className="defrag-head">
        <h2 className="type-card">
          {s.secureDefrag.title} <AdminBadge label={s.badges.admin} />
        </h2>
        <span className="defrag-chip">
          {drive} · {mediaType}
        </span>
      </div>
      <p className="defrag-explain">{mediaType === 'HDD' ? s.secureDefrag.willDefrag : s.secureDefrag.willRetrim}</p>
      {running && <DefragProgressBlock s={s} progress={progress} />}
      {!running && outcome !== null && <DefragResult s={s} outcome={outcome} />}
      <button type="button" className="tool-primary-action defrag-start" disabled={running} onClick={() => void start()}>
        {running && <span className="tool-status-spinner" aria-hidden="true" />}
        {running ? s.secureDefrag.running : s.secureDefrag.start}
      </button>
      <p className="defrag-note">{s.secureDefrag.note}</p>
    </div>
  );
}
