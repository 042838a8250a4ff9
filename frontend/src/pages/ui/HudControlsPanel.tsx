// The `ui` page's tool panel for the gaming overlay and the frame counter. It reads the back
// end's state once per showing (whether the overlay is open, then its size; the frame counter),
// and every button runs under one in-flight mark: a click while any of them is under way is
// ignored, values change only when the call succeeds, and a failure is a notice with the
// command's own text.
import { useState } from 'react';
import {
  closeHudOverlay,
  fpsStatus,
  hudIsCompact,
  hudIsOpen,
  openHudOverlay,
  setHudClickThrough,
  setHudCompact,
  startFpsCapture,
  stopFpsCapture,
} from '../../api/overlay';
import type { UiTexts } from '../../i18n';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import { useMounted } from '../../lib/hooks/use_mounted';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';
import './hud_controls.css';

export interface HudControlsPanelProps {
  s: UiTexts;
  pushToast: PushToast;
}

type ButtonTone = 'neutral' | 'running' | 'accent';

function PanelButton({ tone, label, onClick }: { tone: ButtonTone; label: string; onClick: () => void }) {
  return (
    <button type="button" className="hud-button" data-tone={tone} onClick={onClick}>
      {label}
    </button>
  );
}

export function HudControlsPanel({ s, pushToast }: HudControlsPanelProps) {
  const [overlayOpen, setOverlayOpen] = useState(false);
  const [compact, setCompact] = useState(false);
  const [clickThrough, setClickThrough] = useState(false);
  const [captureRunning, setCaptureRunning] = useState(false);
  const [elevated, setElevated] = useState(false);
  // The one mark every button's call shares; it is never drawn.
  const inFlight = useGuardedAction(pushToast);
  const mounted = useMounted();

  // The lock is not read back: a reopened panel always offers Lock.
  useReplyOnMount(hudIsOpen, (open) => {
    if (!open) return;
    setOverlayOpen(true);
    hudIsCompact().then(
      (value) => {
        if (mounted.current) setCompact(value);
      },
      () => undefined,
    );
  });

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

  const toggleOverlay = () =>
    void inFlight.run(async () => {
      if (overlayOpen) {
        await closeHudOverlay();
        setOverlayOpen(false);
        setClickThrough(false);
      } else {
        await openHudOverlay();
        setOverlayOpen(true);
        // The overlay stays open when this read fails; its failure is the notice.
        const value = await hudIsCompact();
        setCompact(value);
      }
    });

  const toggleCompact = () =>
    void inFlight.run(async () => {
      await setHudCompact(!compact);
      setCompact(!compact);
    });

  const toggleLock = () =>
    void inFlight.run(async () => {
      await setHudClickThrough(!clickThrough);
      setClickThrough(!clickThrough);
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
        {overlayOpen && (
          <p className="hud-controls-muted" data-testid="hud-overlay-hint">
            {clickThrough ? s.hud.lockedHint : s.hud.dragHint}
          </p>
        )}
      </div>
      <div className="hud-controls-buttons">
        {overlayOpen && (
          <PanelButton tone="neutral" label={compact ? s.hud.sizeNormal : s.hud.sizeCompact} onClick={toggleCompact} />
        )}
        {overlayOpen && (
          <PanelButton tone="neutral" label={clickThrough ? s.hud.unlock : s.hud.lock} onClick={toggleLock} />
        )}
        {elevated && (
          <PanelButton
            tone={captureRunning ? 'running' : 'neutral'}
            label={captureRunning ? s.hud.fpsStop : s.hud.fpsStart}
            onClick={toggleCapture}
          />
        )}
        <PanelButton
          tone={overlayOpen ? 'neutral' : 'accent'}
          label={overlayOpen ? s.hud.hide : s.hud.show}
          onClick={toggleOverlay}
        />
      </div>
    </section>
  );
}
