// One cleanup target as a row: the maintenance category's tile, the name with its admin badge,
// the description, and the button that opens the confirmation.
import type { CSSProperties } from 'react';
import type { CleanupTarget } from '../../api/cleanup';
import { AdminBadge } from '../../components';
import { categoryStyles } from '../../features/tweaks/category_styles';
import type { ItemTexts, UiTexts } from '../../i18n';
import { MAINTENANCE } from '../../shell/types';
import './cleanup.css';

export interface CleanupTargetCardProps {
  s: UiTexts;
  info: CleanupTarget;
  text: ItemTexts;
  busy: boolean;
  onRun: (info: CleanupTarget) => void;
}

export function CleanupTargetCard({ s, info, text, busy, onRun }: CleanupTargetCardProps) {
  const style = categoryStyles[MAINTENANCE];
  const look = { '--cleanup-ring': style.ring, '--cleanup-chip': style.chip } as CSSProperties;
  return (
    <div className="tool-panel cleanup-card" style={look} data-testid={`cleanup-${info.id}`}>
      <span className="cleanup-card-tile" aria-hidden="true">
        {style.icon}
      </span>
      <div className="cleanup-card-copy">
        <h2 className="type-card">
          {text.name}
          {info.requires_admin && <AdminBadge label={s.badges.admin} />}
        </h2>
        <p>{text.description}</p>
      </div>
      <button type="button" className="tool-primary-action" disabled={busy} onClick={() => onRun(info)}>
        {busy ? s.cleanupRunning : s.cleanupButton}
      </button>
    </div>
  );
}
