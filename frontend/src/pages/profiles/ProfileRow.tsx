// One profile as a row: saved ones can be exported and deleted, the imported one only applied.
import type { TweakProfile } from '../../api/profiles';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { FolderIcon, LayersIcon } from './icons';
import { formatProfileDate } from './profile_logic';

export interface ProfileRowProps {
  s: UiTexts;
  profile: TweakProfile;
  imported: boolean;
  busy: string | null;
  onApply: (profile: TweakProfile) => void;
  onExport: (profile: TweakProfile) => void;
  onRemove: (name: string) => void;
}

export function ProfileRow({ s, profile, imported, busy, onApply, onExport, onRemove }: ProfileRowProps) {
  const t = s.profiles;
  const applying = busy !== null && busy === profile.name;
  const date = imported ? '' : formatProfileDate(profile.created_at);
  const count = fillPlaceholders(t.tweakCount, { count: profile.tweaks.length });
  return (
    <li className="profile-row" data-imported={imported}>
      <span className="profile-row-icon">{imported ? <FolderIcon size={18} /> : <LayersIcon />}</span>
      <div className="profile-row-copy">
        <strong>{profile.name === '' ? '—' : profile.name}</strong>
        <span>{date === '' ? count : `${count} · ${date}`}</span>
      </div>
      <div className="profile-row-actions">
        <button
          type="button"
          className="tool-primary-action"
          aria-label={`${t.apply} · ${profile.name}`}
          aria-busy={applying}
          disabled={busy !== null || profile.tweaks.length === 0}
          onClick={() => onApply(profile)}
        >
          {applying ? t.applying : t.apply}
        </button>
        {!imported && (
          <>
            <button
              type="button"
              className="tool-secondary-action"
              aria-label={`${t.exportButton} · ${profile.name}`}
              onClick={() => onExport(profile)}
            >
              {t.exportButton}
            </button>
            <button
              type="button"
              className="tool-secondary-action profile-delete"
              aria-label={`${t.deleteButton} · ${profile.name}`}
              onClick={() => onRemove(profile.name)}
            >
              {t.deleteButton}
            </button>
          </>
        )}
      </div>
    </li>
  );
}
