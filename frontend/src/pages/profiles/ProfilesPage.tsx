// The `profiles` page: saves the tweaks applied now under a name, lists, applies, exports,
// imports (for review only) and deletes profiles, with the setup presets above and the
// comparison and report tools below. Profiles live in the back end; nothing is kept locally.
import { useCallback, useEffect, useState, type ComponentProps, type FormEvent } from 'react';
import {
  captureProfile,
  deleteProfile,
  listProfiles,
  readProfileFile,
  saveProfile,
  writeProfileFile,
  type ImportedProfile,
  type TweakProfile,
} from '../../api/profiles';
import { applyTweaks } from '../../api/tweaks';
import { fillPlaceholders } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import { useLatestRequest } from '../../lib/hooks/use_latest_request';
import type { PageProps } from '../../shell/types';
import { openFileDialog, saveFileDialog } from '../../api/desktop';
import { PROFILE_FILE_FILTERS } from './dialogs';
import { FolderIcon, LayersIcon } from './icons';
import { exportFileName } from './profile_file_name';
import { ProfileRow } from './ProfileRow';
import { ProfileToolsSection } from './ProfileToolsSection';
import { SetupPresetsCard } from './SetupPresetsCard';
import './profiles.css';

type ProfilesPageProps = Pick<PageProps, 's' | 'lang' | 'tweaks' | 'onChanged' | 'pushToast'>;

const NAME_LIMIT = 40;

export function ProfilesPage({ s, lang, tweaks, onChanged, pushToast }: ProfilesPageProps) {
  const t = s.profiles;
  const [saved, setSaved] = useState<TweakProfile[]>([]);
  const [loading, setLoading] = useState(true);
  const [listError, setListError] = useState<string | null>(null);
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  const [applyingName, setApplyingName] = useState<string | null>(null);
  const [imported, setImported] = useState<ImportedProfile | null>(null);
  // Saving and applying share one guard: neither starts while the other runs.
  const acting = useGuardedAction(pushToast);
  const lists = useLatestRequest();

  const loadList = useCallback(() => {
    const current = lists.start();
    return listProfiles()
      .then(
        (list) => {
          if (current()) setSaved(list);
        },
        (error: unknown) => {
          if (current()) setListError(errorMessage(error));
        },
      )
      .finally(() => {
        if (current()) setLoading(false);
      });
  }, [lists]);

  const reload = useCallback(() => {
    setLoading(true);
    setListError(null);
    return loadList();
  }, [loadList]);

  useEffect(() => {
    void loadList();
  }, [loadList]);

  const save = (event: FormEvent) => {
    event.preventDefault();
    return acting.run(async () => {
      const trimmed = name.trim();
      if (trimmed === '') {
        pushToast('error', t.nameRequired);
        return;
      }
      setSaving(true);
      try {
        const profile = await captureProfile(trimmed);
        await saveProfile(profile);
        pushToast('success', fillPlaceholders(t.savedToast, { name: profile.name }));
        setName('');
        void reload();
      } finally {
        setSaving(false);
      }
    });
  };

  const apply = (profile: TweakProfile) =>
    acting.run(async () => {
      setApplyingName(profile.name);
      try {
        const failures = await applyTweaks(profile.tweaks);
        for (const failure of failures) pushToast('error', failure);
        // A failed reload is one error notice (the shell's, when it showed it) and no success.
        await onChanged();
        if (failures.length === 0) {
          pushToast('success', fillPlaceholders(t.appliedToast, { count: profile.tweaks.length }));
        }
      } finally {
        setApplyingName(null);
      }
    });

  const exportProfile = async (profile: TweakProfile) => {
    try {
      const path = await saveFileDialog({ defaultPath: exportFileName(profile.name), filters: PROFILE_FILE_FILTERS });
      if (path === null) return;
      await writeProfileFile(path, profile);
      pushToast('success', t.exportedToast);
    } catch (error) {
      pushToast('error', errorMessage(error));
    }
  };

  const importProfile = async () => {
    try {
      const path = await openFileDialog({ multiple: false, directory: false, filters: PROFILE_FILE_FILTERS });
      if (typeof path !== 'string') return;
      const reply = await readProfileFile(path);
      setImported(reply);
      pushToast('success', fillPlaceholders(t.importedToast, { count: reply.profile.tweaks.length }));
      if (reply.unknown.length > 0) {
        pushToast('error', fillPlaceholders(t.droppedWarning, { count: reply.unknown.length }));
      }
    } catch (error) {
      pushToast('error', errorMessage(error));
    }
  };

  const remove = async (profileName: string) => {
    try {
      await deleteProfile(profileName);
      void reload();
    } catch (error) {
      pushToast('error', errorMessage(error));
    }
  };

  const rowProps = {
    s,
    busy: applyingName,
    onApply: (profile: TweakProfile) => void apply(profile),
    onExport: (profile: TweakProfile) => void exportProfile(profile),
    onRemove: (profileName: string) => void remove(profileName),
  };

  return (
    <div className="page-sections profiles-page" data-page-body="profiles">
      <header className="profiles-header">
        <div>
          <h2 className="panel-title">{t.title}</h2>
          <p>{t.subtitle}</p>
        </div>
        {!loading && listError === null && (
          <span className="profiles-count">
            {t.savedHeading} <strong>{saved.length}</strong>
          </span>
        )}
      </header>

      <SetupPresetsCard s={s} lang={lang} tweaks={tweaks} busy={saving || applyingName !== null} onApply={rowProps.onApply} />

      <section className="tool-panel profiles-save">
        <div className="profiles-save-head">
          <label htmlFor="profile-name" className="panel-title">
            {t.saveHeading}
          </label>
          <button type="button" className="tool-secondary-action" onClick={() => void importProfile()}>
            <FolderIcon /> {t.importButton}
          </button>
        </div>
        <form className="profiles-save-form" onSubmit={(event) => void save(event)}>
          <input
            id="profile-name"
            className="tool-field"
            value={name}
            maxLength={NAME_LIMIT}
            autoComplete="off"
            placeholder={t.namePlaceholder}
            onChange={(event) => setName(event.currentTarget.value)}
          />
          <button
            type="submit"
            className="tool-primary-action"
            aria-busy={saving}
            disabled={saving || applyingName !== null}
          >
            {saving ? '···' : t.saveButton}
          </button>
        </form>
        <p className="profiles-notice">{t.reviewNotice}</p>
      </section>

      {imported !== null && (
        <section className="tool-panel profiles-imported" aria-label={t.importButton}>
          <header className="profiles-block-head">
            <h2 className="panel-title">{t.importButton}</h2>
          </header>
          <ul className="profile-list">
            <ProfileRow {...rowProps} profile={imported.profile} imported />
          </ul>
          {imported.unknown.length > 0 && (
            <p role="status">{fillPlaceholders(t.droppedWarning, { count: imported.unknown.length })}</p>
          )}
        </section>
      )}

      <section className="tool-panel profiles-saved" aria-busy={loading} aria-label={t.savedHeading}>
        <header className="profiles-block-head">
          <h2 className="panel-title">{t.savedHeading}</h2>
        </header>
        {listError !== null && (
          <div className="profiles-list-error" role="alert">
            <span>{listError}</span>
            <button type="button" className="tool-secondary-action" onClick={() => void reload()}>
              {s.scheduledTasks.refresh}
            </button>
          </div>
        )}
        <SavedList s={s} saved={saved} loading={loading} failed={listError !== null} rowProps={rowProps} />
      </section>

      <ProfileToolsSection s={s} lang={lang} profiles={saved} tweaks={tweaks} />
    </div>
  );
}

interface SavedListProps {
  s: PageProps['s'];
  saved: TweakProfile[];
  loading: boolean;
  failed: boolean;
  rowProps: Omit<ComponentProps<typeof ProfileRow>, 'profile' | 'imported'>;
}

function SavedList({ s, saved, loading, failed, rowProps }: SavedListProps) {
  if (saved.length === 0) {
    if (loading) return <p role="status">{s.scheduledTasks.refreshing}</p>;
    if (failed) return null;
    return (
      <div className="tool-empty profiles-empty">
        <LayersIcon large />
        <p>{s.profiles.empty}</p>
      </div>
    );
  }
  return (
    <ul className="profile-list">
      {saved.map((profile) => (
        <ProfileRow key={profile.name} {...rowProps} profile={profile} imported={false} />
      ))}
    </ul>
  );
}
