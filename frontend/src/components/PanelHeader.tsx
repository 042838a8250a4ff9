// The head of a tool panel: optional icon tile, the title with an optional description, and
// an optional actions area. `ruled` false drops the rule below (list sections' header panels).
import type { ReactNode } from 'react';

export interface PanelHeaderProps {
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  icon?: ReactNode;
  ruled?: boolean;
}

export function PanelHeader({ title, description, actions, icon, ruled = true }: PanelHeaderProps) {
  return (
    <header className={ruled ? 'tool-header' : 'tool-header tool-header-plain'}>
      {icon != null && <div className="tool-header-icon">{icon}</div>}
      <div className="tool-header-copy">
        <h2 className="panel-title">{title}</h2>
        {description != null && <p>{description}</p>}
      </div>
      {actions != null && <div className="tool-header-actions">{actions}</div>}
    </header>
  );
}
