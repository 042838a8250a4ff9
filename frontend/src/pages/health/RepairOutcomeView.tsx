// The box after a job: its verdict, what to do next and the tools' output.
import { DetailsToggle } from '../../components';
import type { UiTexts } from '../../i18n';
import type { RepairJob, RepairOutcome } from './repair_job_store';
import { RepairStatusIcon } from './RepairStatusIcon';
import { outputText, repairStatusTone, statusTitle } from './repair_texts';

export interface RepairOutcomeViewProps {
  s: UiTexts;
  outcome: RepairOutcome;
  onStart: (job: RepairJob) => void;
  onDismiss: () => void;
}

export function RepairOutcomeView({ s, outcome, onStart, onDismiss }: RepairOutcomeViewProps) {
  const t = s.systemRepair;
  const asksRepair = outcome.status === 'repairable' || outcome.status === 'unrepairable';
  const output = outputText(s, outcome.steps);
  let hint = null;
  if (asksRepair) {
    hint = (
      <>
        <strong>{t.askRepair}</strong> {outcome.status === 'unrepairable' ? t.hintUnrepairable : t.timeNote}
      </>
    );
  } else if (outcome.status === 'completed') {
    hint = t.hintCompleted;
  }
  return (
    <div className="repair-outcome" role="status">
      <div className="repair-outcome-head">
        <span className="repair-badge" data-tone={repairStatusTone[outcome.status] ?? 'neutral'}>
          <RepairStatusIcon status={outcome.status} />
        </span>
        <div className="repair-outcome-copy">
          <h3>{statusTitle(s, outcome.status)}</h3>
          {hint !== null && <p>{hint}</p>}
          <div className="repair-actions">
            {asksRepair ? (
              <>
                <button type="button" className="tool-primary-action" onClick={() => onStart('repair')}>
                  {t.askRepairYes}
                </button>
                <button type="button" className="tool-secondary-action" onClick={onDismiss}>
                  {t.askRepairNo}
                </button>
              </>
            ) : (
              <>
                <button type="button" className="tool-secondary-action" onClick={() => onStart('check')}>
                  {t.checkButton}
                </button>
                <button
                  type="button"
                  className="tool-secondary-action"
                  onClick={() => onStart(outcome.status === 'completed' ? 'repair' : 'system_files')}
                >
                  {t.repairAnyway}
                </button>
              </>
            )}
          </div>
        </div>
      </div>
      {output !== '' && (
        <DetailsToggle label={t.logTitle}>
          <pre className="repair-log">{output}</pre>
        </DetailsToggle>
      )}
    </div>
  );
}
