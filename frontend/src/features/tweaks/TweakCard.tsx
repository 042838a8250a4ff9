// One tweak as a card: icon, name with its chips, description, the planned-change panel when
// open, and the switch. The switch shows the list's `applied`, so it turns only on reload.
import type { CSSProperties } from 'react';
import { AdminBadge, ToggleSwitch } from '../../components';
import type { ItemTexts, UiTexts } from '../../i18n';
import type { TweakDescriptor } from '../../shell/types';
import { categoryStyles } from './category_styles';
import { ChangesToggle, NO_HIVE } from './ChangesToggle';
import { PlannedChangesPanel } from './PlannedChangesPanel';
import { TweakIcon } from './TweakIcon';

export interface TweakCardProps {
  s: UiTexts;
  tweak: TweakDescriptor;
  index: number;
  texts: ItemTexts;
  changesOpen: boolean;
  busy: boolean;
  onToggleChanges: () => void;
  onApply: (tweak: TweakDescriptor) => void;
}

export function TweakCard({ s, tweak, index, texts, changesOpen, busy, onToggleChanges, onApply }: TweakCardProps) {
  const style = categoryStyles[tweak.category] ?? categoryStyles.performance;
  const cardStyle = { animationDelay: `${index * 40}ms`, '--tweak-ring': style.ring } as CSSProperties;
  return (
    <article className="tweak-card panel group animate-card" style={cardStyle} data-tweak-id={tweak.id} data-applied={tweak.applied}>
      <div className="tweak-card-icon icon-module">
        <TweakIcon id={tweak.id} fallback={style.icon} />
      </div>
      <div className="tweak-card-text">
        <div className="tweak-card-heading">
          <h2 className="type-card">{texts.name}</h2>
          {tweak.changes.length > 0 ? (
            <ChangesToggle open={changesOpen} label={s.transparency.title} hive={tweak.hive} onClick={onToggleChanges} />
          ) : (
            tweak.hive !== NO_HIVE && <span className="tweak-hive-chip">{tweak.hive}</span>
          )}
          {tweak.requires_admin && <AdminBadge label={s.badges.admin} />}
        </div>
        <p className="tweak-card-description">{texts.description}</p>
        {changesOpen && <PlannedChangesPanel changes={tweak.changes} s={s} />}
      </div>
      <ToggleSwitch checked={tweak.applied} busy={busy} onClick={() => onApply(tweak)} s={s} />
    </article>
  );
}
