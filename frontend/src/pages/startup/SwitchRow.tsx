// One row of a startup-page list: the icon tile coloured by the state, the title with its
// chips, the command behind a detail toggle, and the switch.
import type { ReactNode } from 'react';
import { DetailsToggle, ToggleSwitch } from '../../components';
import type { UiTexts } from '../../i18n';

export type SwitchRowTone = 'startup' | 'task';

export interface SwitchRowProps {
  s: UiTexts;
  /** Position in the shown list; staggers the entry animation. */
  index: number;
  tone: SwitchRowTone;
  icon: ReactNode;
  title: string;
  /** Chips and badges after the title. */
  chips: ReactNode;
  detail: string;
  enabled: boolean;
  busy: boolean;
  onToggle: () => void;
}

/** A small label after a row's title. */
export function RowChip({ children, strong = false }: { children: ReactNode; strong?: boolean }) {
  return <span className={strong ? 'switch-row-chip switch-row-chip-strong' : 'switch-row-chip'}>{children}</span>;
}

export function SwitchRow({ s, index, tone, icon, title, chips, detail, enabled, busy, onToggle }: SwitchRowProps) {
  return (
    <article className="switch-row animate-card" style={{ animationDelay: `${index * 40}ms` }}>
      <div className="switch-row-icon" data-tone={tone} data-enabled={enabled}>
        {icon}
      </div>
      <div className="switch-row-text">
        <div className="switch-row-line">
          <h3>{title}</h3>
          {chips}
        </div>
        <DetailsToggle label={s.healthPanel.showMore}>
          <div className="tool-command switch-row-command">{detail}</div>
        </DetailsToggle>
      </div>
      <div className="switch-row-toggle">
        <ToggleSwitch checked={enabled} busy={busy} onClick={onToggle} s={s} />
      </div>
    </article>
  );
}
