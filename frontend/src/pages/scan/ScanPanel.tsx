// The quick scan: one click gathers the tweak list, the cleanup targets, the tweaks the scan
// considers and the advice on each, lists what is worth fixing on this PC grouped by that
// advice, and applies the chosen findings. Remembers when the last scan completed.
import { useEffect, useRef, useState } from 'react';
import type { BaselineRun } from '../../api/health';
import { systemProfile, type SystemProfile } from '../../api/system';
import type { TweakAdvice } from '../../api/tweaks';
import { PanelHeader } from '../../components';
import { BoltIcon, MagnifierIcon, WasteBinIcon } from '../../components/icons';
import { BaselineTable } from '../../features/baseline/BaselineTable';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { replyGuard } from '../../lib/hooks/reply_guard';
import { formatLocalDateTime } from '../../lib/time';
import { saveLastScan, storedLastScan, type LastScanRecord } from '../../prefs/last_scan';
import type { CleanupTarget, PushToast, TweakDescriptor } from '../../shell/types';
import { adviceById, type AdviceMap } from './advice';
import {
  adviceLineText,
  allSelectableSelected,
  completedStages,
  findingGroup,
  gatherScanData,
  groupFindings,
  machineChips,
  recommendedIds,
  scanFindings,
  scanProgress,
  scanSelection,
  SCAN_MIN_MS,
  SCAN_TICK_MS,
  toggledSelection,
  type FindingGroupKey,
  type ScanFinding,
  type ScanLists,
  type Selection,
} from './scan_findings';
import { runFix } from './scan_fix';
import './scan.css';

export interface ScanPanelProps {
  s: UiTexts;
  tweaks: TweakDescriptor[];
  cleanupTargets: CleanupTarget[];
  /** The shell's reload of its two lists; rejects when it fails. */
  onFixed: () => Promise<unknown>;
  pushToast: PushToast;
}

type Phase = 'idle' | 'scanning' | 'results' | 'done';

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function ScanPanel({ s, tweaks, cleanupTargets, onFixed, pushToast }: ScanPanelProps) {
  const [phase, setPhase] = useState<Phase>('idle');
  const [progress, setProgress] = useState(0);
  const [profile, setProfile] = useState<SystemProfile | null>(null);
  const [lastScan, setLastScan] = useState<LastScanRecord | null>(storedLastScan);
  const [relevant, setRelevant] = useState<ReadonlySet<string>>(() => new Set());
  const [snapshot, setSnapshot] = useState<ScanLists | null>(null);
  const [advice, setAdvice] = useState<AdviceMap>(() => new Map());
  const [selection, setSelection] = useState<Selection>({});
  const [fixing, setFixing] = useState(false);
  const [fixDone, setFixDone] = useState(0);
  const [fixTotal, setFixTotal] = useState(0);
  const [fixedCount, setFixedCount] = useState(0);
  const [baselines, setBaselines] = useState<{ before: BaselineRun; after: BaselineRun } | null>(null);
  const [measuring, setMeasuring] = useState(false);
  const generation = useRef(0);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);
  // Refusals are decided on these, set at once, not on state that renders later.
  const scanning = useRef(false);
  const fixingNow = useRef(false);

  useEffect(() => {
    const guard = replyGuard();
    guard.follow(systemProfile(), setProfile);
    return () => {
      guard.cancel();
      generation.current += 1;
      if (timer.current !== null) clearInterval(timer.current);
    };
  }, []);

  const lists: ScanLists = snapshot ?? { tweaks, cleanupTargets };
  const findings = scanFindings(s, lists, relevant);
  const recommended = recommendedIds(findings, advice);
  const selectedIds = findings.filter((finding) => selection[finding.id] === true).map((finding) => finding.id);

  const stopTimer = () => {
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
  };

  async function startScan() {
    if (scanning.current || fixingNow.current) return;
    generation.current += 1;
    const mine = generation.current;
    scanning.current = true;
    setPhase('scanning');
    setProgress(0);
    const started = Date.now();
    stopTimer();
    timer.current = setInterval(() => {
      if (generation.current === mine) setProgress(scanProgress(Date.now() - started));
    }, SCAN_TICK_MS);
    try {
      // A failed gather ends the wait at once; a successful one waits for the full time.
      const [data] = await Promise.all([gatherScanData(), delay(SCAN_MIN_MS)]);
      if (generation.current !== mine) return;
      const ids = new Set(data.relevantIds);
      const adviceMap = adviceById(data.advice ?? []);
      setRelevant(ids);
      setSnapshot({ tweaks: data.tweaks, cleanupTargets: data.cleanupTargets });
      setAdvice(adviceMap);
      setSelection(scanSelection(data, ids, adviceMap));
      setProgress(100);
      const record = { at: Date.now(), partial: data.partial };
      setLastScan(record);
      saveLastScan(record);
      setPhase('results');
    } catch {
      if (generation.current !== mine) return;
      setPhase('idle');
      pushToast('error', s.scan.scanFailed);
    } finally {
      if (generation.current === mine) {
        scanning.current = false;
        stopTimer();
      }
    }
  }

  async function applyFindings(ids: readonly string[]) {
    if (fixingNow.current) return;
    const chosen = findings.filter((finding) => ids.includes(finding.id));
    if (chosen.length === 0) return;
    setSelection(Object.fromEntries(findings.map((finding) => [finding.id, ids.includes(finding.id)])));
    fixingNow.current = true;
    setFixing(true);
    setFixTotal(chosen.length);
    setFixDone(0);
    setBaselines(null);
    const outcome = await runFix(chosen, lists.tweaks, {
      pushToast,
      onFixed: async () => {
        await onFixed();
        // From here the findings follow the shell's reloaded lists.
        setSnapshot(null);
      },
      onStep: setFixDone,
      onMeasuring: setMeasuring,
    });
    fixingNow.current = false;
    setFixing(false);
    if (!outcome.reloaded) return;
    setBaselines(outcome.before && outcome.after ? { before: outcome.before, after: outcome.after } : null);
    setFixedCount(outcome.fixed);
    setPhase('done');
    if (outcome.fixed > 0) pushToast('success', fillPlaceholders(s.scan.fixedToast, { count: outcome.fixed }));
  }

  const busy = phase === 'scanning' || fixing;
  return (
    <section className="tool-panel scan-panel" data-testid="scan-panel" data-phase={phase} aria-busy={busy}>
      <PanelHeader title={s.scan.title} description={s.scan.subtitle} icon={<MagnifierIcon size={18} />} />
      <div className="scan-last" aria-live="polite">
        <p>{lastScan ? fillPlaceholders(s.scan.lastScan, { time: formatLocalDateTime(new Date(lastScan.at)) }) : s.scan.neverScanned}</p>
        {lastScan?.partial && <p className="scan-partial">{s.scan.partialScan}</p>}
      </div>
      {phase === 'idle' && (
        <div className="scan-columns">
          <button type="button" className="scan-launch" aria-label={s.scan.startLabel} onClick={() => void startScan()}>
            <span className="scan-launch-ring" aria-hidden="true" />
            <MagnifierIcon size={26} />
            <span>{s.scan.startLabel}</span>
          </button>
          <div className="scan-side">
            <MachineStrip s={s} profile={profile} />
            {profile !== null && <p className="scan-note">{s.scan.tailoredNote}</p>}
          </div>
        </div>
      )}
      {phase === 'scanning' && <ScanningView s={s} progress={progress} />}
      {phase === 'results' && (
        <div className="scan-results-view">
          <div className="scan-headline">
            <span className="scan-badge" data-none={findings.length === 0}>
              {findings.length === 0 ? '✓' : findings.length}
            </span>
            <h3>{findings.length === 0 ? s.scan.foundNone : fillPlaceholders(s.scan.foundHeadline, { count: findings.length })}</h3>
          </div>
          {findings.length > 0 && (
            <>
              <div className="scan-actions">
                <button
                  type="button"
                  className="tool-primary-action scan-fix-primary"
                  disabled={fixing || recommended.length === 0}
                  onClick={() => void applyFindings(recommended)}
                >
                  {fixing && (
                    <span
                      className="scan-fix-fill"
                      aria-hidden="true"
                      style={{ width: `${(fixDone / Math.max(1, fixTotal)) * 100}%` }}
                    />
                  )}
                  {fixing && <span className="tool-status-spinner" aria-hidden="true" />}
                  <span className="scan-fix-label">
                    {fixing
                      ? fillPlaceholders(s.scan.fixing, { done: fixDone, total: fixTotal })
                      : fillPlaceholders(s.scan.fixRecommended, { count: recommended.length })}
                  </span>
                  {measuring && <span className="scan-measuring">measuring…</span>}
                </button>
                <button
                  type="button"
                  className="tool-secondary-action scan-fix-selected"
                  disabled={fixing || selectedIds.length === 0}
                  onClick={() => void applyFindings(selectedIds)}
                >
                  <span className="scan-fix-label">{fillPlaceholders(s.scan.fixEverything, { count: selectedIds.length })}</span>
                  {measuring && <span className="scan-measuring">measuring…</span>}
                </button>
              </div>
              <div className="scan-fix-head">
                <h4>{s.scan.fixHeading}</h4>
                <button
                  type="button"
                  className="scan-select-all"
                  onClick={() => setSelection(toggledSelection(findings, advice, selection))}
                >
                  {allSelectableSelected(findings, advice, selection) ? s.scan.deselectAll : s.scan.selectAll}
                </button>
              </div>
              {groupFindings(findings, advice).map((group) => (
                <div key={group.key} className="scan-group" data-group={group.key}>
                  {advice.size > 0 && (
                    <p className="scan-group-label">
                      {groupLabel(s, group.key)} · {group.findings.length}
                    </p>
                  )}
                  {group.findings.map((finding) => (
                    <FindingRow
                      key={finding.id}
                      s={s}
                      finding={finding}
                      advice={advice.get(finding.id)}
                      checked={selection[finding.id] === true}
                      onToggle={(checked) => setSelection({ ...selection, [finding.id]: checked })}
                    />
                  ))}
                </div>
              ))}
            </>
          )}
          <button type="button" className="scan-again-link" onClick={() => setPhase('idle')}>
            {s.scan.scanAgain}
          </button>
        </div>
      )}
      {phase === 'done' && (
        <div className="scan-done">
          <span className="scan-done-mark" aria-hidden="true">
            ✓
          </span>
          <h3>{s.scan.doneTitle}</h3>
          <p>{fillPlaceholders(s.scan.doneBody, { count: fixedCount })}</p>
          {baselines && <BaselineTable after={baselines.after} before={baselines.before} classPrefix="scan-baseline" />}
          <button
            type="button"
            className="tool-secondary-action"
            onClick={() => {
              setFixedCount(0);
              setPhase('idle');
            }}
          >
            {s.scan.scanAgain}
          </button>
        </div>
      )}
    </section>
  );
}

function groupLabel(s: UiTexts, key: FindingGroupKey): string {
  const labels = { recommended: s.scan.groupRecommended, optional: s.scan.groupOptional, notrecommended: s.scan.groupNotRecommended };
  return labels[key];
}

export function MachineStrip({ s, profile }: { s: UiTexts; profile: SystemProfile | null }) {
  const chips = profile ? machineChips(s, profile) : [];
  if (chips.length === 0) return null;
  return (
    <div className="machine-strip">
      <p className="machine-strip-title">{s.scan.thisPc}</p>
      <ul className="machine-chips">
        {chips.map((chip, index) => (
          <li key={index}>{chip}</li>
        ))}
      </ul>
    </div>
  );
}

export function AdviceLine({ s, advice }: { s: UiTexts; advice: TweakAdvice | undefined }) {
  const text = adviceLineText(s, advice);
  if (text === null) return null;
  return (
    <span className="advice-line" data-verdict={advice?.verdict}>
      {text}
    </span>
  );
}

function ScanningView({ s, progress }: { s: UiTexts; progress: number }) {
  const stages = [s.scan.stepPerformance, s.scan.stepPrivacy, s.scan.stepGaming, s.scan.stepJunk];
  const done = completedStages(progress);
  const radius = 44;
  const circumference = 2 * Math.PI * radius;
  return (
    <div className="scan-columns">
      <div className="scan-progress">
        <svg viewBox="0 0 100 100" width="120" height="120" aria-hidden="true">
          <circle className="scan-progress-track" cx="50" cy="50" r={radius} fill="none" strokeWidth="6" />
          <circle
            className="scan-progress-arc"
            cx="50"
            cy="50"
            r={radius}
            fill="none"
            strokeWidth="6"
            strokeDasharray={circumference}
            strokeDashoffset={circumference * (1 - progress / 100)}
            transform="rotate(-90 50 50)"
          />
        </svg>
        <span className="scan-progress-icon">
          <MagnifierIcon size={18} />
        </span>
        <span className="scan-progress-value">{progress}%</span>
      </div>
      <ul className="scan-stages" aria-live="polite">
        {stages.map((stage, index) => (
          <li key={stage} data-done={index < done}>
            <span className="scan-stage-mark">{index < done ? '✓' : '…'}</span>
            {stage}
          </li>
        ))}
      </ul>
    </div>
  );
}

interface FindingRowProps {
  s: UiTexts;
  finding: ScanFinding;
  advice: TweakAdvice | undefined;
  checked: boolean;
  onToggle: (checked: boolean) => void;
}

function FindingRow({ s, finding, advice, checked, onToggle }: FindingRowProps) {
  return (
    <label className="scan-finding" data-finding={finding.id} data-group={findingGroup(advice)}>
      <input type="checkbox" checked={checked} onChange={(event) => onToggle(event.target.checked)} />
      <span className="scan-finding-icon" data-kind={finding.kind} aria-hidden="true">
        {finding.kind === 'tweak' ? <BoltIcon size={15} /> : <WasteBinIcon size={15} />}
      </span>
      <span className="scan-finding-copy">
        <span className="scan-finding-name">{finding.name}</span>
        <span className="scan-finding-description">{finding.description}</span>
        <AdviceLine s={s} advice={advice} />
      </span>
    </label>
  );
}
