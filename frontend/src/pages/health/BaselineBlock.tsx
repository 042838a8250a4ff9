// The baseline block: starts a run and shows the newest run's four measurements with how each
// moved since the run before it.
import type { BaselineRun } from '../../api/health';
import { BASELINE_METRICS, percentChange } from '../../features/baseline/baseline_metrics';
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
      {newest && (
        <table className="health-baseline-table">
          <tbody>
            {BASELINE_METRICS.map((metric) => {
              const change = previous
                ? percentChange(previous[metric.field], newest[metric.field], metric.higherIsBetter)
                : null;
              return (
                <tr key={metric.field} data-metric={metric.field}>
                  <th scope="row">{metric.label}</th>
                  <td className="health-baseline-value">
                    {Math.round(newest[metric.field])}
                    {metric.unit}
                  </td>
                  <td className="health-baseline-change" data-good={change ? change.good : undefined}>
                    {change?.text}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
