// Exactly what applying a tweak will change, as the back end describes it: values are shown
// as they arrive, never reformatted.
import { useEffect, useRef, useState } from 'react';
import type { UiTexts } from '../../i18n';
import type { PlannedChange } from '../../shell/types';

const COPIED_FOR_MS = 1400;

/** The chip label of a change's kind. */
export function kindLabel(s: UiTexts, kind: PlannedChange['kind']): string {
  if (kind === 'registry') return s.transparency.kindRegistry;
  if (kind === 'command') return s.transparency.kindCommand;
  return s.transparency.kindService;
}

/** What the copy button puts on the clipboard: the full value path. */
export function registryValuePath(change: Extract<PlannedChange, { kind: 'registry' }>): string {
  return `${change.path}\\${change.valueName}`;
}

function CopyButton({ s, text }: { s: UiTexts; text: string }) {
  const [copied, setCopied] = useState(false);
  const timers = useRef<number[]>([]);
  useEffect(() => () => timers.current.forEach((timer) => window.clearTimeout(timer)), []);

  const copy = () => {
    // A refused write is ignored: the button keeps reading "Copy".
    navigator.clipboard?.writeText(text).then(
      () => {
        // Each success schedules its own return to "Copy".
        setCopied(true);
        timers.current.push(window.setTimeout(() => setCopied(false), COPIED_FOR_MS));
      },
      () => undefined,
    );
  };
  return (
    <button type="button" className="planned-change-copy" onClick={copy}>
      {copied ? s.transparency.copied : s.transparency.copy}
    </button>
  );
}

function Line({ label, value, tone }: { label: string; value: string; tone: string }) {
  return (
    <div className="planned-change-line">
      <span className="planned-change-label">{label}</span>
      <span className="planned-change-value" data-tone={tone}>
        {value}
      </span>
    </div>
  );
}

export function PlannedChangeRow({ change, s }: { change: PlannedChange; s: UiTexts }) {
  return (
    <div className="planned-change-row" data-kind={change.kind}>
      <div className="planned-change-head">
        <span className="planned-change-kind" data-kind={change.kind}>
          {kindLabel(s, change.kind)}
        </span>
        {change.kind === 'registry' && (
          <>
            <span className="planned-change-type">{change.valueType}</span>
            <CopyButton s={s} text={registryValuePath(change)} />
          </>
        )}
      </div>
      {change.kind === 'registry' && (
        <>
          <Line label={s.transparency.key} value={change.path} tone="secondary" />
          <Line label={s.transparency.value} value={change.valueName} tone="secondary" />
          <Line label={s.transparency.setsTo} value={change.setsTo} tone="sets" />
        </>
      )}
      {change.kind === 'command' && (
        <p className="planned-change-code">
          <span data-tone="program">{change.program}</span> <span data-tone="secondary">{change.arguments}</span>
        </p>
      )}
      {change.kind === 'service' && (
        <p className="planned-change-code">
          <span data-tone="service">{change.name}</span> — {change.action}
        </p>
      )}
    </div>
  );
}

export function PlannedChangesPanel({ changes, s }: { changes: PlannedChange[]; s: UiTexts }) {
  if (changes.length === 0) return null;
  return (
    <div className="planned-changes">
      <h3 className="planned-changes-title">{s.transparency.title}</h3>
      {changes.map((change, index) => (
        <PlannedChangeRow key={`${change.kind}-${index}`} change={change} s={s} />
      ))}
      <p className="planned-changes-note">{s.transparency.note}</p>
    </div>
  );
}
