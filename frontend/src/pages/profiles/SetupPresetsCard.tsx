// "Start with your day": three fixed presets whose selected, not yet applied tweaks are handed
// to the page's apply action in one batch. The card only adds; it never rolls anything back.
import { useState } from 'react';
import type { TweakProfile } from '../../api/profiles';
import { StatusChip } from '../../components';
import { textFor, type LangCode, type UiTexts } from '../../i18n';
import type { TweakDescriptor } from '../../shell/types';
import { PresetIcon } from './icons';
import { defaultSelections, presetAvailability, presetTextsFor, setupPresets, type PresetId } from './presets';

export interface SetupPresetsCardProps {
  s: UiTexts;
  lang: LangCode;
  tweaks: TweakDescriptor[];
  busy: boolean;
  onApply: (profile: TweakProfile) => void;
}

export function SetupPresetsCard({ s, lang, tweaks, busy, onApply }: SetupPresetsCardProps) {
  const texts = presetTextsFor(lang);
  const [chosen, setChosen] = useState<PresetId>(setupPresets[0].id);
  const [selections, setSelections] = useState(defaultSelections);
  const preset = setupPresets.find((entry) => entry.id === chosen)!;
  const selection = selections[chosen];
  const { available, missing, pending } = presetAvailability(preset, tweaks, selection);

  const toggle = (id: string, ticked: boolean) =>
    setSelections((current) => {
      const list = current[chosen];
      if (ticked) return list.includes(id) ? current : { ...current, [chosen]: [...list, id] };
      return { ...current, [chosen]: list.filter((entry) => entry !== id) };
    });

  const apply = () =>
    onApply({ format: 1, name: texts[chosen], created_at: '', tweaks: pending.map((tweak) => tweak.id) });

  return (
    <section className="tool-panel presets-card" aria-label={texts.heading}>
      <header className="presets-head">
        <h2 className="panel-title">{texts.heading}</h2>
        <p>{texts.intro}</p>
      </header>
      <div className="presets-choice" role="group" aria-label={texts.heading}>
        {setupPresets.map((entry) => (
          <button
            key={entry.id}
            type="button"
            className="preset-button"
            aria-pressed={entry.id === chosen}
            disabled={busy}
            onClick={() => setChosen(entry.id)}
          >
            <PresetIcon preset={entry.id} />
            <strong>{texts[entry.id]}</strong>
            <small>{texts[`${entry.id}Body`]}</small>
          </button>
        ))}
      </div>
      <div className="preset-detail">
        <h3>{texts[chosen]}</h3>
        <p className="preset-note">{texts[`${chosen}Note`]}</p>
        <fieldset className="preset-options" disabled={busy}>
          <legend className="sr-only">{texts[chosen]}</legend>
          {available.map((tweak) => {
            const { name, description } = textFor(s.tweaks, tweak.id, tweak.name, tweak.description);
            const byDefault = preset.tweaks.some((entry) => entry.id === tweak.id && entry.selected);
            const tag = tweak.applied ? texts.active : byDefault ? null : texts.optional;
            return (
              <label key={tweak.id} className="preset-option">
                <input
                  type="checkbox"
                  checked={selection.includes(tweak.id)}
                  onChange={(event) => toggle(tweak.id, event.currentTarget.checked)}
                />
                <span className="preset-option-copy">
                  <strong>{name}</strong>
                  <small>{description}</small>
                </span>
                {tag !== null && (
                  <span className="preset-tag" data-active={tweak.applied}>
                    {tag}
                  </span>
                )}
              </label>
            );
          })}
        </fieldset>
        {missing.length > 0 && <StatusChip>{texts.missing}</StatusChip>}
        <footer className="preset-footer">
          <p>{texts.notice}</p>
          <button
            type="button"
            className="tool-primary-action"
            aria-busy={busy}
            disabled={busy || pending.length === 0 || missing.length > 0}
            onClick={apply}
          >
            {busy ? texts.applying : `${texts.apply} (${pending.length})`}
          </button>
        </footer>
        {pending.length === 0 && <StatusChip>{selection.length > 0 ? texts.ready : texts.empty}</StatusChip>}
      </div>
    </section>
  );
}
