// What moved since the previous measurement: the summary and the previous check under the
// gauge, the trend, and the list of categories that changed with the facts before and after.
import type { HealthComparison, HealthReport, HealthSnapshot } from '../../api/health';
import { formatLocalDateTime } from '../../lib/time';
import { CATEGORY_ICONS, RisingArrowIcon } from './health_icons';
import { factorLabel, signed, signedOneDecimal } from './health_score';
import { HealthTrendSparkline } from './HealthTrendSparkline';
import { categoryName, type HealthPanelTexts } from './health_texts';

const tone = (delta: number) => (delta > 0 ? 'up' : 'down');

export function HealthChangeSummary({ texts, comparison }: { texts: HealthPanelTexts; comparison: HealthComparison | null }) {
  if (comparison === null) return <p className="health-change-note health-change-first">{texts.change.firstRun}</p>;
  return (
    <>
      {comparison.delta === 0 ? (
        <p className="health-change-note">{texts.change.noChange}</p>
      ) : (
        <p className="health-change-pill" data-tone={tone(comparison.delta)}>
          {signed(comparison.delta)} {texts.change.sinceLast}
        </p>
      )}
      <p className="health-change-note health-change-previous">
        {formatLocalDateTime(new Date(comparison.previousTs * 1000))} · {comparison.previousOverall}
      </p>
    </>
  );
}

export function HealthTrend({ texts, history }: { texts: HealthPanelTexts; history: readonly HealthSnapshot[] }) {
  if (history.length < 2) return null;
  return (
    <div className="health-trend-box">
      <span className="health-caps">{texts.change.trend}</span>
      <HealthTrendSparkline points={history.map((snapshot) => snapshot.overall)} />
    </div>
  );
}

interface HealthChangeListProps {
  texts: HealthPanelTexts;
  comparison: HealthComparison;
  report: HealthReport;
  open: boolean;
  onToggle: () => void;
}

export function HealthChangeList({ texts, comparison, report, open, onToggle }: HealthChangeListProps) {
  const name = (id: string) => categoryName(texts.categoryLabels, id);
  return (
    <div className="health-why" data-open={open}>
      <button type="button" className="health-why-head" aria-expanded={open} onClick={onToggle}>
        <span className="health-why-tile">
          <RisingArrowIcon size={15} />
        </span>
        <span className="health-why-title">{texts.change.whyTitle}</span>
        <span className="health-why-chips">
          {comparison.categories.slice(0, 3).map((change) => (
            <span key={change.id} className="health-chip" data-tone={tone(change.delta)}>
              {signed(change.delta)} {name(change.id)}
            </span>
          ))}
        </span>
        <span className="health-why-more">{open ? texts.showLess : texts.showMore}</span>
      </button>
      {open && comparison.structuralChange && <p className="health-structural">{texts.change.structural}</p>}
      {open && (
        <ul className="health-why-list">
          {comparison.categories.map((change) => {
            const Icon = Object.hasOwn(CATEGORY_ICONS, change.id) ? CATEGORY_ICONS[change.id] : null;
            return (
              <li key={change.id} className="health-why-item" data-category={change.id}>
                <div className="health-why-line">
                  {Icon && <Icon size={15} className="health-why-icon" />}
                  <span className="health-why-name">{name(change.id)}</span>
                  <span className="health-why-scores">
                    {change.before} → {change.after}
                  </span>
                  <span className="health-why-delta" data-tone={tone(change.delta)}>
                    {signed(change.delta)}
                  </span>
                </div>
                {change.reasons.map((reason) => (
                  <div key={reason.id} className="health-why-reason" data-factor={reason.id}>
                    <span>{factorLabel(report, reason.id)}</span>
                    <span className="health-faint">·</span>
                    <span className="health-why-before">{reason.evidenceBefore}</span>
                    <span>→</span>
                    <span>{reason.evidenceAfter}</span>
                  </div>
                ))}
                <p className="health-why-contribution">
                  {texts.change.contributes} {signedOneDecimal(change.overallContribution)}
                </p>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
