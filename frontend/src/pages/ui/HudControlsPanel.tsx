// The `ui` page's tool panel for the gaming overlay and the frame counter. It reads the back
// end's state once per showing, and every button runs under one in-flight mark: a click while
// any of them is under way is ignored, values change only when the call succeeds, and a failure
// is a notice with the command's own text.
import { useState } from 'react';
import { fpsStatus, startFpsCapture, stopFpsCapture } from '../../api/overlay';
import type { UiTexts } from '../../i18n';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';
import './hud_controls.css';

export interface HudControlsPanelProps {
  s: UiTexts;
  pushToast: PushToast;
}

type ButtonTone = 'neutral' | 'running';

function PanelButton({ tone, label, onClick }: { tone: ButtonTone; label: string; onClick: () => void }) {
  return (
    <button type="button" className="hud-button" data-tone={tone} onClick={onClick}>
      {label}
    </button>
  );
}

export function HudControlsPanel({ s, pushToast }: HudControlsPanelProps) {
  const [captureRunning, setCaptureRunning] = useState(false);
  const [elevated, setElevated] = useState(false);
  // The one mark every button's call shares; it is never drawn.
  const inFlight = useGuardedAction(pushToast);

  useReplyOnMount(fpsStatus, (status) => {
    setCaptureRunning(status.running);
    setElevated(status.elevated);
  });

  const toggleCapture = () =>
    void inFlight.run(async () => {
      if (captureRunning) {
        await stopFpsCapture();
        setCaptureRunning(false);
      } else {
        await startFpsCapture();
        setCaptureRunning(true);
      }
    });

  return (
    <section className="tool-panel hud-controls" data-testid="hud-controls">
      <div className="hud-controls-text">
        <h2 className="panel-title">{s.hud.title}</h2>
        <p className="hud-controls-muted">{s.hud.subtitle}</p>
        <p className="hud-controls-muted">{s.hud.fpsAbout}</p>
        <p className="hud-controls-muted">{s.hud.fpsLowExplained}</p>
        {!elevated && (
          <p className="hud-controls-note" data-tone="warning" data-testid="hud-fps-needs-admin">
            {s.hud.fpsNeedsAdmin}
          </p>
        )}
        {captureRunning && (
          <p className="hud-controls-note" data-tone="success" data-testid="hud-fps-running">
            {s.hud.fpsRunning}
          </p>
        )}
      </div>
      <div className="hud-controls-buttons">
        {elevated && (
          <PanelButton
            tone={captureRunning ? 'running' : 'neutral'}
            label={captureRunning ? s.hud.fpsStop : s.hud.fpsStart}
            onClick={toggleCapture}
          />
        )}
      </div>
    </section>
  );
}
