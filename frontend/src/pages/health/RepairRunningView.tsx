// The box of a running repair job: the step, its percentage and chart, the step bar, the
// times and the notes.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import {
  clockTimeFormat,
  formatDuration,
  formatRemaining,
  repairJobSteps,
  stallThresholdMs,
  type RepairJobState,
} from './repair_job_store';
import { CheckIcon, ClockIcon } from './repair_icons';
import { RepairProgressChart } from './RepairProgressChart';
import { stepLabel } from './repair_texts';

export type StepState = 'done' | 'active' | 'pending';

/** What the running view derives from the store at each render. */
export function runningFigures(job: RepairJobState) {
  const steps = job.running === null ? [] : repairJobSteps[job.running];
  const found = job.progress === null ? -1 : steps.indexOf(job.progress.step);
  const currentIndex = found < 0 ? 0 : found;
  const shownPercent = job.progress !== null && job.progress.percent >= 1 ? job.progress.percent : null;
  const stalled = job.movedAt !== null && job.progress !== null && job.now - job.movedAt > stallThresholdMs;
  const allTypicalKnown = steps.every((step) => Object.hasOwn(job.typical, step));
  const stepState = (step: string, index: number): StepState => {
    if (Object.hasOwn(job.finished, step) || index < currentIndex) return 'done';
    return index === currentIndex ? 'active' : 'pending';
  };
  return { steps, currentIndex, currentStep: steps[currentIndex] ?? '', shownPercent, stalled, allTypicalKnown, stepState };
}

function Figure({ s, label, value }: { s: UiTexts; label: string; value: string | null }) {
  return (
    <div className="repair-figure">
      <span className="repair-caps">{label}</span>
      {value === null ? (
        <span className="repair-estimating">{s.systemRepair.estimating}</span>
      ) : (
        <span className="repair-figure-value">{value}</span>
      )}
    </div>
  );
}

interface StepSegmentProps {
  s: UiTexts;
  job: RepairJobState;
  step: string;
  state: StepState;
  grow: number;
  shownPercent: number | null;
  stalled: boolean;
}

function StepSegment({ s, job, step, state, grow, shownPercent, stalled }: StepSegmentProps) {
  const label = stepLabel(s, step);
  const typical = Object.hasOwn(job.typical, step) ? job.typical[step] : null;
  let subLine: string;
  if (state === 'done') subLine = formatDuration(job.finished[step] ?? 0);
  else if (state === 'active') subLine = formatRemaining(s, job.stepFinishAt, job.now) ?? s.systemRepair.estimating;
  else if (typical === null) subLine = s.systemRepair.waiting;
  else subLine = fillPlaceholders(s.systemRepair.remaining, { minutes: Math.max(1, Math.round(typical / 60_000)) });
  const fill = state === 'done' ? 100 : state === 'active' ? Math.max(2, shownPercent ?? 0) : 0;
  return (
    <div className="repair-segment" data-state={state} data-stalled={stalled} style={{ flexGrow: grow }}>
      <div className="repair-segment-track">
        <div className="repair-segment-fill" style={{ width: `${fill}%` }} />
      </div>
      <div className="repair-segment-label" title={label}>
        {state === 'done' && <CheckIcon size={12} className="repair-ok" />}
        {state === 'active' && <span className="repair-pulse-dot" aria-hidden="true" />}
        <span>{label}</span>
      </div>
      <div className="repair-segment-sub">{subLine}</div>
    </div>
  );
}

export function RepairRunningView({ s, job }: { s: UiTexts; job: RepairJobState }) {
  const figures = runningFigures(job);
  const { steps, currentIndex, currentStep, shownPercent, stalled, allTypicalKnown } = figures;
  const currentLabel = stepLabel(s, currentStep);
  const percentNow = shownPercent === null ? 0 : Math.floor(shownPercent);
  return (
    <div className="repair-running">
      <div className="repair-top">
        <div>
          {steps.length > 1 && (
            <div className="repair-caps">
              {fillPlaceholders(s.systemRepair.stepOf, { index: currentIndex + 1, total: steps.length })}
            </div>
          )}
          <div className="repair-step-label">{currentLabel}</div>
        </div>
        <div className="repair-percent" data-testid="repair-percent">
          {shownPercent === null ? (
            '—'
          ) : (
            <>
              {Math.floor(shownPercent)}
              <small>%</small>
            </>
          )}
        </div>
      </div>
      <RepairProgressChart
        samples={job.samples}
        startedAt={job.stepStartedAt}
        now={job.now}
        finishAt={job.stepFinishAt}
        stalled={stalled}
      />
      <div
        className="repair-steps"
        role="progressbar"
        aria-label={currentLabel}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percentNow}
      >
        {steps.map((step, index) => (
          <StepSegment
            key={step}
            s={s}
            job={job}
            step={step}
            state={figures.stepState(step, index)}
            grow={allTypicalKnown ? Math.max(1, job.typical[step] / 1000) : 1}
            shownPercent={shownPercent}
            stalled={stalled}
          />
        ))}
      </div>
      <div className="repair-figures">
        <Figure s={s} label={s.systemRepair.statElapsed} value={formatDuration(job.now - (job.startedAt ?? job.now))} />
        <Figure s={s} label={s.systemRepair.statRemaining} value={formatRemaining(s, job.jobFinishAt, job.now)} />
        <Figure
          s={s}
          label={s.systemRepair.statFinish}
          value={job.jobFinishAt === null ? null : clockTimeFormat(job.jobFinishAt)}
        />
      </div>
      {stalled && shownPercent !== null && job.movedAt !== null && (
        <div className="repair-stall">
          <ClockIcon size={16} />
          <span>
            {fillPlaceholders(s.systemRepair.holdingAt, {
              percent: Math.floor(shownPercent),
              time: formatDuration(job.now - job.movedAt),
            })}
          </span>
        </div>
      )}
      <p className="repair-note">
        {s.systemRepair.timeNote} <span className="repair-warn">{s.systemRepair.runningNote}</span>
      </p>
    </div>
  );
}
