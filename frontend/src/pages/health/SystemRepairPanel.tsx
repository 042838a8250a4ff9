// The health page's repair panel. It holds nothing itself: it draws the document's repair job
// store, so a job that runs on while the page is away is shown as it stands on return.
import { useSyncExternalStore } from 'react';
import { AdminBadge, PanelHeader } from '../../components';
import type { UiTexts } from '../../i18n';
import type { PushToast } from '../../shell/types';
import { getRepairJob, startRepairJob, subscribeRepairJob, updateRepairJob, type RepairJob } from './repair_job_store';
import { PulseIcon } from '../../components/icons';
import { RepairOutcomeView } from './RepairOutcomeView';
import { RepairRunningView } from './RepairRunningView';
import './repair.css';

export interface SystemRepairPanelProps {
  s: UiTexts;
  pushToast: PushToast;
}

export function SystemRepairPanel({ s, pushToast }: SystemRepairPanelProps) {
  const job = useSyncExternalStore(subscribeRepairJob, getRepairJob);
  const t = s.systemRepair;
  const start = (word: RepairJob) => void startRepairJob(word, (text) => pushToast('error', text));
  let view;
  if (job.running !== null) {
    view = <RepairRunningView s={s} job={job} />;
  } else if (job.outcome !== null) {
    view = <RepairOutcomeView s={s} outcome={job.outcome} onStart={start} onDismiss={() => updateRepairJob({ outcome: null })} />;
  } else {
    view = (
      <div className="repair-idle">
        <p>{t.adminNote}</p>
        <button type="button" className="tool-primary-action" onClick={() => start('check')}>
          {t.checkButton}
        </button>
      </div>
    );
  }
  return (
    <section className="tool-panel repair-panel" aria-busy={job.running !== null} data-testid="system-repair">
      <PanelHeader
        icon={<PulseIcon size={18} />}
        title={
          <>
            {t.title} <AdminBadge label={s.badges.admin} />
          </>
        }
        description={t.description}
      />
      <div className="repair-box">{view}</div>
      <footer className="repair-footer">
        <p>{t.cleanupNote}</p>
        <button
          type="button"
          className="tool-secondary-action"
          disabled={job.running !== null}
          onClick={() => start('component_cleanup')}
        >
          {t.cleanupButton}
        </button>
      </footer>
    </section>
  );
}
