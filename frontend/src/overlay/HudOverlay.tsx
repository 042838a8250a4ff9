// The overlay window's page: a panel of live figures polled once a second, laid out full or
// compact as the back end says, with the window fitted to the panel and dragged by it.
import { useCallback, useEffect, useRef, useState, type CSSProperties, type MouseEvent } from 'react';
import { windowOperation } from '../api/desktop';
import { hudIsCompact, hudSnapshot, setWindowSize, type HudSnapshot } from '../api/overlay';
import { useHostEvent } from '../lib/hooks/use_host_event';
import { useReplyOnMount } from '../lib/hooks/use_reply_on_mount';
import { BOTTLENECK_CHIP, barColour, hudCells, hudRows, type HudCell } from './hud_cells';

const POLL_GAP_MS = 1000;

const WHITE_45 = 'rgba(255,255,255,0.45)';

function FullCell({ cell }: { cell: HudCell }) {
  return (
    <div style={{ minWidth: 62 }}>
      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'baseline', gap: 8 }}>
        <span style={{ fontSize: 9, fontWeight: 800, letterSpacing: '0.14em', color: WHITE_45 }}>{cell.label}</span>
        <span
          style={{
            fontSize: 13,
            fontWeight: 800,
            fontVariantNumeric: 'tabular-nums',
            color: cell.pct === null ? 'rgba(255,255,255,0.4)' : '#fff',
          }}
        >
          {cell.value}
        </span>
      </div>
      {cell.bar && (
        <div
          data-bar=""
          style={{ marginTop: 3, height: 3, borderRadius: 999, background: 'rgba(255,255,255,0.1)', overflow: 'hidden' }}
        >
          {cell.pct !== null && (
            <div
              data-fill=""
              style={{
                height: '100%',
                width: `${Math.min(100, Math.max(0, cell.pct))}%`,
                background: barColour(cell.pct),
                borderRadius: 999,
                transition: 'width 400ms ease-out',
              }}
            />
          )}
        </div>
      )}
    </div>
  );
}

function CompactCell({ cell }: { cell: HudCell }) {
  const colour = cell.pct === null ? 'rgba(255,255,255,0.35)' : cell.pct >= 85 ? '#fca5a5' : '#fff';
  return (
    <div style={{ display: 'flex', alignItems: 'baseline', gap: 4 }}>
      <span style={{ fontSize: 8.5, fontWeight: 700, letterSpacing: '0.1em', color: 'rgba(255,255,255,0.4)' }}>{cell.label}</span>
      <span
        style={{
          fontSize: 12,
          fontWeight: 700,
          fontVariantNumeric: 'tabular-nums',
          minWidth: cell.reserve,
          textAlign: 'right',
          color: colour,
        }}
      >
        {cell.value}
      </span>
    </div>
  );
}

export function BottleneckChip({ bottleneck }: { bottleneck: HudSnapshot['bottleneck'] }) {
  const chip = BOTTLENECK_CHIP[bottleneck] ?? BOTTLENECK_CHIP.idle;
  return (
    <span
      data-chip=""
      style={{
        fontSize: 9,
        fontWeight: 900,
        letterSpacing: '0.14em',
        color: chip.colour,
        border: `1px solid ${chip.colour}`,
        borderRadius: 999,
        padding: '2px 7px',
        whiteSpace: 'nowrap',
      }}
    >
      {chip.text}
    </span>
  );
}

function Header({ snapshot }: { snapshot: HudSnapshot }) {
  const { foreground } = snapshot;
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
      <span
        data-process=""
        style={{ fontSize: 11, fontWeight: 800, maxWidth: 150, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
      >
        {foreground ? foreground.name : '\u2014'}
      </span>
      {foreground && (
        <span data-priority="" style={{ fontSize: 9, fontWeight: 700, color: WHITE_45, whiteSpace: 'nowrap' }}>
          {foreground.priority.toUpperCase()}
        </span>
      )}
      <BottleneckChip bottleneck={snapshot.bottleneck} />
    </div>
  );
}

function panelStyle(compact: boolean): CSSProperties {
  return {
    cursor: 'move',
    userSelect: 'none',
    fontFamily: 'Inter, system-ui, sans-serif',
    background: 'rgba(7,9,15,0.82)',
    backdropFilter: 'blur(14px)',
    border: '1px solid rgba(255,255,255,0.07)',
    borderRadius: compact ? 9 : 12,
    padding: compact ? '9px 11px' : '9px 12px',
    display: 'flex',
    flexDirection: compact ? 'row' : 'column',
    alignItems: compact ? 'center' : undefined,
    gap: compact ? 13 : 7,
    width: 'max-content',
    boxSizing: 'border-box',
    color: '#fff',
  };
}

// Chained polls: at most one call in flight, the next one a gap after the last answer.
function useSnapshotPolling(): HudSnapshot | null {
  const [snapshot, setSnapshot] = useState<HudSnapshot | null>(null);
  useEffect(() => {
    let mounted = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const poll = () => {
      hudSnapshot()
        .then(
          (answer) => {
            if (mounted) setSnapshot(answer);
          },
          () => undefined,
        )
        .finally(() => {
          if (mounted) timer = setTimeout(poll, POLL_GAP_MS);
        });
    };
    poll();
    return () => {
      mounted = false;
      clearTimeout(timer);
    };
  }, []);
  return snapshot;
}

// Fits the window to the panel whenever the panel's rounded size changes; a failed request is
// not asked again until the size changes.
function usePanelFitting(): (panel: HTMLDivElement | null) => void {
  const sizeKey = useRef('');
  const observer = useRef<ResizeObserver | null>(null);
  return useCallback((panel: HTMLDivElement | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!panel) return;
    const measure = () => {
      const box = panel.getBoundingClientRect();
      const width = Math.ceil(box.width);
      const height = Math.ceil(box.height);
      if (width < 1 || height < 1) return;
      const key = `${width}x${height}`;
      if (key === sizeKey.current) return;
      sizeKey.current = key;
      setWindowSize(width, height).catch(() => undefined);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    observer.current = new ResizeObserver(measure);
    observer.current.observe(panel);
  }, []);
}

export function HudOverlay() {
  const [compact, setCompact] = useState(false);
  // Whichever of the start-up answer and the events arrives last decides.
  useReplyOnMount(hudIsCompact, setCompact);
  useHostEvent<boolean>('hud-compact', setCompact);
  const snapshot = useSnapshotPolling();
  const fit = usePanelFitting();

  if (!snapshot) return null;
  const rows = hudRows(hudCells(snapshot));
  const Cell = compact ? CompactCell : FullCell;
  const startDragging = (event: MouseEvent) => {
    if (event.button === 0) windowOperation('start_dragging').catch(() => undefined);
  };
  return (
    <div ref={fit} data-testid="hud-panel" data-layout={compact ? 'compact' : 'full'} style={panelStyle(compact)} onMouseDown={startDragging}>
      {!compact && <Header snapshot={snapshot} />}
      <div style={{ display: 'flex', flexDirection: 'column', gap: compact ? 5 : 7 }}>
        {rows.map((row, index) => (
          <div
            key={index}
            data-row=""
            style={{ display: 'flex', gap: compact ? 13 : 14, alignItems: compact ? 'baseline' : undefined }}
          >
            {row.map((cell) => (
              <div key={cell.label} data-cell={cell.label}>
                <Cell cell={cell} />
              </div>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
