// A baseline run's four measurements, each with how it moved since an earlier run when one is
// given; a change that cannot be computed leaves its cell empty.
import type { BaselineRun } from '../../api/health';
import { BASELINE_METRICS, percentChange } from './baseline_metrics';

interface BaselineTableProps {
  after: BaselineRun;
  before?: BaselineRun;
  /** The class prefix of the table ("-table") and of its value and change cells. */
  classPrefix: string;
}

export function BaselineTable({ after, before, classPrefix }: BaselineTableProps) {
  return (
    <table className={`${classPrefix}-table`}>
      <tbody>
        {BASELINE_METRICS.map((metric) => {
          const change = before ? percentChange(before[metric.field], after[metric.field], metric.higherIsBetter) : null;
          return (
            <tr key={metric.field} data-metric={metric.field}>
              <th scope="row">{metric.label}</th>
              <td className={`${classPrefix}-value`}>
                {Math.round(after[metric.field])}
                {metric.unit}
              </td>
              <td className={`${classPrefix}-change`} data-good={change ? change.good : undefined}>
                {change?.text}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
