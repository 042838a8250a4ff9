// The one-row tool card of this page: a tinted icon tile, the title over a line of text, and
// whatever stands at the right (a status, a button).
import type { ReactNode } from 'react';
import './disk_tools.css';

export interface ToolCardRowProps {
  testId: string;
  tint: 'rose' | 'amber' | 'cyan';
  icon: ReactNode;
  title: ReactNode;
  text: ReactNode;
  children?: ReactNode;
}

export function ToolCardRow({ testId, tint, icon, title, text, children }: ToolCardRowProps) {
  return (
    <div className="tool-panel disk-card" data-testid={testId}>
      <span className="disk-card-icon" data-tint={tint}>
        {icon}
      </span>
      <div className="disk-card-copy">
        <h2 className="type-card">{title}</h2>
        <p>{text}</p>
      </div>
      {children}
    </div>
  );
}
