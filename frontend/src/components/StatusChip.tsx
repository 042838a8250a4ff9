// One status line of a panel (loading, error, empty search, running). The error tone is
// announced at once; the others politely.
import type { ReactNode } from 'react';

export type StatusTone = 'neutral' | 'active' | 'error';

export interface StatusChipProps {
  children: ReactNode;
  busy?: boolean;
  tone?: StatusTone;
}

export function StatusChip({ children, busy = false, tone = 'neutral' }: StatusChipProps) {
  return (
    <div className="tool-status" data-tone={tone} role={tone === 'error' ? 'alert' : 'status'}>
      {busy && <span className="tool-status-spinner" aria-hidden="true" />}
      {tone === 'active' && <span className="tool-status-dot" aria-hidden="true" />}
      <span>{children}</span>
    </div>
  );
}
