// The driver updates Windows Update offers: the search, the choice and the installation.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { BusyButton } from './BusyButton';
import { allTitlesChosen } from './driver_list';
import type { WindowsUpdateState } from './use_windows_update';

export interface WindowsUpdateSectionProps {
  s: UiTexts;
  state: WindowsUpdateState;
}

export function WindowsUpdateSection({ s, state }: WindowsUpdateSectionProps) {
  const { updateSearch, selectedTitles, searching, installing, installOutcome } = state;
  const updates = updateSearch?.updates ?? [];
  const titles = updates.map((update) => update.title);
  const texts = s.hardware;
  return (
    <section className="mt-4 border-t border-line pt-4" data-windows-update>
      <h3 className="mb-2.5 text-[11px] font-semibold tracking-wider text-ink-3 uppercase">{texts.winUpdateLabel}</h3>
      <div className="flex flex-wrap items-center gap-2.5">
        <BusyButton
          primary={false}
          busy={searching}
          disabled={installing}
          label={texts.winUpdateButton}
          busyLabel={texts.winUpdateSearching}
          onClick={state.search}
        />
        {searching && <span className="text-[11.5px] text-ink-3">{texts.winUpdateTakesAWhile}</span>}
        {updates.length > 0 && (
          <button
            type="button"
            className="tool-primary-action"
            disabled={installing || selectedTitles.length === 0}
            onClick={state.install}
          >
            {installing
              ? texts.winUpdateInstalling
              : fillPlaceholders(texts.winUpdateInstall, { count: selectedTitles.length })}
          </button>
        )}
        {updates.length > 1 && (
          <button type="button" className="text-[11.5px] text-accent underline-offset-2 hover:underline" onClick={state.toggleAll}>
            {allTitlesChosen(selectedTitles, titles) ? s.scan.deselectAll : s.scan.selectAll}
          </button>
        )}
      </div>
      {updateSearch !== null && updateSearch.error !== null && (
        <p className="mt-2.5 text-[12px]" style={{ color: '#fbbf24' }}>
          {fillPlaceholders(texts.winUpdateFailed, { detail: updateSearch.error })}
        </p>
      )}
      {updateSearch !== null && updateSearch.error === null && updates.length === 0 && (
        <p className="mt-2.5 text-[12px] text-ink-2">{texts.winUpdateNone}</p>
      )}
      {updates.length > 0 && (
        <ul className="mt-2.5 grid gap-1.5">
          {updates.map((update, index) => (
            <li key={`${index}:${update.title}`}>
              <label className="flex items-center gap-2 text-[12px] text-ink-2">
                <input
                  type="checkbox"
                  checked={selectedTitles.includes(update.title)}
                  onChange={() => state.toggle(update.title)}
                />
                <span>
                  {update.title}
                  {update.size_mb !== null && ` (${update.size_mb} MB)`}
                </span>
              </label>
            </li>
          ))}
        </ul>
      )}
      {installOutcome !== null && (
        <p className="mt-2.5 text-[12px] text-ink-2" role="status">
          {fillPlaceholders(texts.winUpdateDone, {
            installed: installOutcome.installed,
            failed: installOutcome.failed,
          })}
        </p>
      )}
      <p className="mt-2.5 text-[11.5px] leading-relaxed text-ink-3">{texts.winUpdateNote}</p>
    </section>
  );
}
