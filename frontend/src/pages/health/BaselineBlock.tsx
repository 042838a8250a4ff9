// The baseline block: starts a run and shows the newest run's four measurements with how each
// moved since the run before it.
import type { BaselineRun } from '../../api/health';
import { BaselineTable } from '../../features/baseline/BaselineTable';
import type { BaselineTexts } from './health_texts';

interface BaselineBlockProps {
  texts: BaselineTexts;
  baselines: readonly BaselineRun[] | null;
  running: boolean;
  onRun: () => void;
}

export function BaselineBlock({ texts, baselines, running, onRun }: BaselineBlockProps) {
  const newest = baselines?.at(-1);
  const previous = baselines && baselines.length > 1 ? baselines[baselines.length - 2] : undefined;
  return (
    <div className="health-baseline" data-testid="health-baseline">
      <div className="health-baseline-head">
        <div>
          <h3>{texts.title}</h3>
          <p>{texts.hint}</p>
        </div>
        <button type="button" className="tool-secondary-action health-baseline-run" disabled={running} onClick={onRun}>
          {running ? texts.running : texts.run}
        </button>
      </div>
      {baselines !== null && baselines.length === 0 && !running && <p className="health-baseline-empty">{texts.empty}</p>}
      {newest && <BaselineTable after={newest} before={previous} classPrefix="health-baseline" />}
    </div>
  );
}
