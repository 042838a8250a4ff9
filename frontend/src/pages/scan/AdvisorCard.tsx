// The one tweak the back end recommends for this PC and that is not applied yet, with its
// reason, applied through the shell. The advice is asked for once per mount; after that the
// card follows the shell's tweak list, so an applied candidate gives way to the next.
import { useEffect, useState } from 'react';
import { adviseTweaks, scanRelevantIds } from '../../api/tweaks';
import { AdminBadge } from '../../components';
import { textFor, type UiTexts } from '../../i18n';
import { replyGuard } from '../../lib/hooks/reply_guard';
import type { TweakDescriptor } from '../../shell/types';
import { adviceById, reasonText, type AdviceMap } from './advice';
import { pickAdvisedTweak } from './advisor';
import './scan.css';

export interface AdvisorCardProps {
  s: UiTexts;
  tweaks: TweakDescriptor[];
  busyId: string | null;
  onApply: (tweak: TweakDescriptor) => void;
}

interface Loaded {
  relevant: ReadonlySet<string>;
  advice: AdviceMap;
}

const NOTHING: Loaded = { relevant: new Set(), advice: new Map() };

export function AdvisorCard({ s, tweaks, busyId, onApply }: AdvisorCardProps) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  useEffect(() => {
    const guard = replyGuard();
    // Either call failing shows the empty text, as if nothing were recommended.
    const fail = () => setLoaded(NOTHING);
    guard.follow(
      scanRelevantIds(),
      (ids) =>
        guard.follow(adviseTweaks(ids), (rows) => setLoaded({ relevant: new Set(ids), advice: adviceById(rows) }), fail),
      fail,
    );
    return guard.cancel;
  }, []);

  if (loaded === null) {
    return <section className="tool-panel advisor-card advisor-waiting" data-testid="advisor-card" aria-busy="true" />;
  }
  const candidate = pickAdvisedTweak(tweaks, loaded.relevant, loaded.advice);
  if (candidate === null) {
    return (
      <section className="tool-panel advisor-card" data-testid="advisor-card">
        <p className="advisor-eyebrow">{s.advisor.eyebrow}</p>
        <p className="advisor-empty">{s.advisor.empty}</p>
      </section>
    );
  }
  const texts = textFor(s.tweaks, candidate.id, candidate.name, candidate.description);
  const reason = reasonText(s, loaded.advice.get(candidate.id)?.reason_key);
  const busy = busyId === candidate.id;
  return (
    <section className="tool-panel advisor-card" data-testid="advisor-card" data-tweak-id={candidate.id}>
      <p className="advisor-eyebrow">{s.advisor.eyebrow}</p>
      <div className="advisor-body">
        <div className="advisor-copy">
          <h3 className="advisor-name">
            {texts.name}
            {candidate.requires_admin && <AdminBadge label={s.badges.admin} />}
          </h3>
          <p className="advisor-why">{reason ?? texts.description}</p>
        </div>
        <button type="button" className="tool-primary-action advisor-apply" disabled={busy} onClick={() => onApply(candidate)}>
          {busy ? '···' : s.advisor.applyButton}
        </button>
      </div>
      <p className="advisor-foot">
        <span className="advisor-confidence" data-high={reason !== null}>
          {reason !== null ? s.advisor.confidenceHigh : s.advisor.confidenceStandard}
        </span>
        <span className="advisor-reversible">{s.advisor.reversible}</span>
      </p>
    </section>
  );
}
