// The frameless main window's own title bar: mark, name, applied count, the live processor
// and memory gauges and the three window buttons. The bar keeps only whether the window is
// maximised; counts and readings come from the shell.
import { useEffect, useState, type ReactNode } from 'react';
import { isMaximized, windowOperation as callWindowOperation, type WindowOperation } from '../api/desktop';
import { fillPlaceholders, type UiTexts } from '../i18n';
import { replyGuard } from '../lib/hooks/reply_guard';
import { DRAG_REGION_ATTR, installDragRegions } from './drag_regions';

const drag = { [DRAG_REGION_ATTR]: 'self' };

export interface TitleBarProps {
  s: UiTexts;
  appliedCount: number;
  totalCount: number;
  cpuPct: number | null;
  ramPct: number | null;
}

/** Follows every way the window gets maximised or restored, since each one resizes it. */
function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    const guard = replyGuard();
    const query = () => guard.follow(isMaximized(), (value) => setMaximized(value === true));
    query();
    window.addEventListener('resize', query);
    return () => {
      guard.cancel();
      window.removeEventListener('resize', query);
    };
  }, []);
  return maximized;
}

export function clampPercent(value: number): number {
  return Math.min(100, Math.max(0, value));
}

function Gauge({ label, value }: { label: string; value: number }) {
  const p = clampPercent(value);
  return (
    <div className="titlebar-gauge">
      <span className="titlebar-gauge-label">{label}</span>
      <span className="titlebar-gauge-track">
        <span className="titlebar-gauge-fill" style={{ width: `${p}%` }} />
      </span>
      <span className="titlebar-gauge-value">{Math.round(p)}%</span>
    </div>
  );
}

function windowOperation(operation: WindowOperation): void {
  // Not awaited: a refused operation changes nothing on screen.
  void callWindowOperation(operation);
}

function ButtonIcon({ children, strokeWidth = 1 }: { children: ReactNode; strokeWidth?: number }) {
  return (
    <svg width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor"
      strokeWidth={strokeWidth} aria-hidden="true" focusable="false">
      {children}
    </svg>
  );
}

export function TitleBar({ s, appliedCount, totalCount, cpuPct, ramPct }: TitleBarProps) {
  const maximized = useMaximized();
  useEffect(() => installDragRegions(), []);
  const active = appliedCount > 0;
  return (
    <header className="titlebar">
      <div className="titlebar-left" {...drag}>
        <img className="titlebar-mark" src="/logo-mark.png" alt="" width={18} height={18} {...drag} />
        <span className="titlebar-name" {...drag}>{s.appName}</span>
        <span className="titlebar-divider" {...drag} />
        <div className="titlebar-applied" data-active={active} {...drag}>
          <span className="titlebar-light" />
          <span className="titlebar-applied-text">
            {fillPlaceholders(s.titlebar.applied, { applied: appliedCount, total: totalCount })}
          </span>
        </div>
        <div className="titlebar-gauges" {...drag}>
          {cpuPct !== null && <Gauge label={s.titlebar.cpu} value={cpuPct} />}
          {ramPct !== null && <Gauge label={s.titlebar.ram} value={ramPct} />}
        </div>
      </div>
      <div className="titlebar-buttons">
        <button type="button" className="titlebar-button" aria-label={s.titlebar.minimize}
          onClick={() => windowOperation('minimize')}>
          <ButtonIcon><path d="M0 5.5h10" /></ButtonIcon>
        </button>
        <button type="button" className="titlebar-button"
          aria-label={maximized ? s.titlebar.restore : s.titlebar.maximize}
          data-maximized={maximized} onClick={() => windowOperation('toggle_maximize')}>
          {maximized ? (
            <ButtonIcon>
              <rect x="0.5" y="2.5" width="7" height="7" />
              <path d="M2.5 2.5V0.5h7v7h-2" />
            </ButtonIcon>
          ) : (
            <ButtonIcon><rect x="0.5" y="0.5" width="9" height="9" /></ButtonIcon>
          )}
        </button>
        <button type="button" className="titlebar-button titlebar-close" aria-label={s.titlebar.close}
          onClick={() => windowOperation('close')}>
          <ButtonIcon strokeWidth={1.1}><path d="M0 0l10 10M10 0L0 10" /></ButtonIcon>
        </button>
      </div>
    </header>
  );
}
