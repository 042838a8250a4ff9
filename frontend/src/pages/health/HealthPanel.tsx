// The health page's score panel: computed only when asked, shown with the facts behind every
// point, what moved since the last check, and the baseline measurements.
import { PanelHeader } from '../../components';
import { PulseIcon } from '../../components/icons';
import { BaselineBlock } from './BaselineBlock';
import { HealthCategoryList } from './HealthCategoryList';
import { HealthChangeList, HealthChangeSummary, HealthTrend } from './HealthChange';
import { HealthScoreGauge } from './HealthScoreGauge';
import { CheckIcon } from './repair_icons';
import { verdictFor } from './health_score';
import type { HealthPanelTexts } from './health_texts';
import { useHealthPanel } from './use_health_panel';
import './health.css';

export function HealthPanel(texts: HealthPanelTexts) {
  const panel = useHealthPanel();
  const { phase, shown } = panel;
  const compute = () => void panel.computeReport();
  return (
    <section className="tool-panel health-panel" aria-busy={phase === 'loading'} data-testid="health-panel">
      <PanelHeader
        title={texts.title}
        description={texts.subtitle}
        actions={
          phase === 'done' ? (
            <button type="button" className="tool-secondary-action" onClick={compute}>
              {texts.refreshLabel}
            </button>
          ) : undefined
        }
      />
      {panel.errorText !== null && (
        <p className="health-error" role="alert">
          {panel.errorText}
        </p>
      )}
      {phase === 'idle' && (
        <div className="health-start">
          <span className="health-start-mark">
            <PulseIcon size={26} />
          </span>
          <p>{texts.idleHint}</p>
          <button type="button" className="tool-primary-action" onClick={compute}>
            {texts.computeLabel}
          </button>
        </div>
      )}
      {phase === 'loading' && (
        <div className="health-loading">
          <div className="health-spinner">
            <span className="health-spinner-arc health-spinner-outer" />
            <span className="health-spinner-arc health-spinner-inner" />
            <span className="health-spinner-label">{texts.computingLabel}</span>
          </div>
          <ol className="health-stages">
            {texts.stages.map((label, i) => {
              const state = i < panel.stage ? 'done' : i === panel.stage ? 'active' : 'pending';
              return (
                <li key={label} data-state={state}>
                  {state === 'done' ? <CheckIcon className="health-stage-check" /> : <span className="health-stage-dot" />}
                  {label}
                </li>
              );
            })}
          </ol>
        </div>
      )}
      {phase === 'done' && shown !== null && (
        <>
          <div className="health-result">
            <div className="health-score-column">
              <HealthScoreGauge
                key={shown.run}
                score={shown.report.overall}
                verdict={verdictFor(texts.verdicts, shown.report.overall)}
              />
              <HealthChangeSummary texts={texts} comparison={shown.comparison} />
              <HealthTrend texts={texts} history={panel.history} />
            </div>
            <HealthCategoryList
              texts={texts}
              categories={shown.report.categories}
              openCategory={panel.openCategory}
              onToggle={panel.toggleCategory}
            />
          </div>
          {shown.comparison !== null && shown.comparison.categories.length > 0 && (
            <HealthChangeList
              texts={texts}
              comparison={shown.comparison}
              report={shown.report}
              open={panel.whyOpen}
              onToggle={panel.toggleWhy}
            />
          )}
          <BaselineBlock
            texts={texts.baseline}
            baselines={panel.baselines}
            running={panel.baselineRunning}
            onRun={() => void panel.startBaseline()}
          />
        </>
      )}
    </section>
  );
}
