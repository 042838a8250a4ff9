// The foot of the profiles page: two saved profiles compared by the back end, and the Markdown
// tuning report it builds, previewed before it may be exported. A change of the inputs drops
// every result that no longer matches them.
import { useRef, useState } from 'react';
import type { TweakProfile } from '../../api/profiles';
import { compareProfiles, previewReport, saveReport, type ProfileComparison } from '../../api/report';
import { dictionaryTweakName } from '../../features/tweaks/tweak_names';
import type { LangCode, UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useLatestRequest } from '../../lib/hooks/use_latest_request';
import type { TweakDescriptor } from '../../shell/types';
import { LayersIcon } from './icons';
import { canCompare, reportArgument, shownComparison } from './profile_logic';
import { comparisonTexts, profileToolTexts } from './tool_texts';

export interface ProfileToolsSectionProps {
  s: UiTexts;
  lang: LangCode;
  profiles: TweakProfile[];
  tweaks: TweakDescriptor[];
}

type ToolAction = 'compare' | 'preview' | 'export';

export function ProfileToolsSection({ s, lang, profiles, tweaks }: ProfileToolsSectionProps) {
  const tool = profileToolTexts[lang];
  const t = comparisonTexts[lang];
  const [leftName, setLeftName] = useState('');
  const [rightName, setRightName] = useState('');
  const [comparison, setComparison] = useState<ProfileComparison | null>(null);
  const [include, setInclude] = useState(false);
  const [preview, setPreview] = useState<string | null>(null);
  const [running, setRunning] = useState<ToolAction | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const inFlight = useRef(false);
  // Every change of the inputs outdates the results under way.
  const results = useLatestRequest();

  const inputs = { leftName, rightName, include, comparison, profiles };
  const comparable = canCompare(inputs);
  const shown = shownComparison(inputs);
  const fewProfiles = profiles.length < 2;
  const busy = running !== null;

  const choose = (side: 'left' | 'right', name: string) => {
    results.drop();
    (side === 'left' ? setLeftName : setRightName)(name);
    setComparison(null);
    setInclude(false);
    setPreview(null);
    setSaved(false);
    setError(null);
  };

  const changeInclude = (next: boolean) => {
    results.drop();
    setInclude(next);
    setPreview(null);
    setSaved(false);
  };

  const run = async (action: ToolAction) => {
    if (inFlight.current || (action === 'compare' && !comparable)) return;
    inFlight.current = true;
    setRunning(action);
    setError(null);
    setSaved(false);
    const current = results.start();
    try {
      if (action === 'compare') {
        const reply = await compareProfiles(leftName, rightName);
        if (current()) {
          setComparison(reply);
          setPreview(null);
        }
      } else if (action === 'preview') {
        const reply = await previewReport(reportArgument(inputs));
        if (current()) setPreview(reply);
      } else {
        const written = await saveReport(reportArgument(inputs));
        if (written === true) setSaved(true);
      }
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      inFlight.current = false;
      setRunning(null);
    }
  };

  const selector = (side: 'left' | 'right', label: string, value: string) => (
    <label className="profile-tools-select">
      <span>{label}</span>
      <select
        className="tool-field"
        value={value}
        disabled={busy || fewProfiles}
        onChange={(event) => choose(side, event.currentTarget.value)}
      >
        <option value="">{t.choosePlaceholder}</option>
        {profiles.map((profile) => (
          <option key={profile.name} value={profile.name}>
            {profile.name}
          </option>
        ))}
      </select>
    </label>
  );

  const group = (label: string, ids: readonly string[]) => (
    <div className="comparison-group">
      <h4>
        {label} <strong>{ids.length}</strong>
      </h4>
      {ids.length === 0 ? (
        <p>{t.emptyGroup}</p>
      ) : (
        <ul>
          {ids.map((id) => (
            <li key={id}>{dictionaryTweakName(s, tweaks, id)}</li>
          ))}
        </ul>
      )}
    </div>
  );

  const unknownTotal = shown ? shown.unknown_left_count + shown.unknown_right_count : 0;

  return (
    <section className="tool-panel profile-tools" aria-labelledby="profile-tools-heading">
      <header className="profile-tools-head">
        <h2 id="profile-tools-heading" className="panel-title">
          {tool.heading}
        </h2>
        <p>{tool.notBenchmark}</p>
      </header>

      <div className="profile-tools-block">
        <h3>
          <LayersIcon /> {tool.profiles}
        </h3>
        <p>{tool.profileDetail}</p>
        {fewProfiles && <p className="profile-tools-hint">{t.needTwo}</p>}
        <div className="profile-tools-selectors">
          {selector('left', t.profileA, leftName)}
          {selector('right', t.profileB, rightName)}
        </div>
        <button
          type="button"
          className="tool-secondary-action"
          aria-busy={running === 'compare'}
          disabled={busy || !comparable}
          onClick={() => void run('compare')}
        >
          {running === 'compare' ? t.working : t.compareButton}
        </button>
        {shown && (
          <div className="comparison-result" aria-live="polite">
            {group(t.inBoth, shown.common)}
            {group(t.onlyA, shown.only_left)}
            {group(t.onlyB, shown.only_right)}
            {unknownTotal > 0 && (
              <p className="comparison-unknown">
                {`${t.unrecognized}: A ${shown.unknown_left_count}, B ${shown.unknown_right_count}.`}
              </p>
            )}
          </div>
        )}
      </div>

      <div className="profile-tools-block">
        <h3>{tool.reports}</h3>
        <p>{tool.reportDetail}</p>
        {shown && (
          <label className="profile-tools-include">
            <input
              type="checkbox"
              checked={include}
              disabled={busy}
              onChange={(event) => changeInclude(event.currentTarget.checked)}
            />
            <span>{t.includeComparison}</span>
          </label>
        )}
        <div className="profile-tools-actions">
          <button
            type="button"
            className="tool-secondary-action"
            aria-busy={running === 'preview'}
            disabled={busy}
            onClick={() => void run('preview')}
          >
            {running === 'preview' ? t.working : t.previewButton}
          </button>
          <button
            type="button"
            className="tool-primary-action"
            aria-busy={running === 'export'}
            disabled={busy || preview === null}
            onClick={() => void run('export')}
          >
            {running === 'export' ? t.working : t.exportMarkdown}
          </button>
        </div>
        <p className="profile-tools-hint">
          {`${t.privacyNote} ${t.englishOnly}`}
          {preview === null && ` ${t.previewFirst}`}
        </p>
        {preview !== null && (
          <div className="report-preview">
            <button type="button" className="tool-secondary-action" onClick={() => setPreview(null)}>
              {t.hidePreview}
            </button>
            <pre tabIndex={0} aria-label={t.previewButton}>
              {preview}
            </pre>
          </div>
        )}
      </div>

      {error !== null && (
        <p className="profile-tools-error" role="alert">
          {error}
        </p>
      )}
      {saved && (
        <p className="profile-tools-saved" role="status">
          {t.reportSaved}
        </p>
      )}
    </section>
  );
}
