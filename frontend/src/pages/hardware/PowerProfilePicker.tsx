// The power-profile picker of the first graphics card: three profiles, each computed from the
// card's own limits, one applied on demand (through the administrator prompt when needed).
import { useState } from 'react';
import type { GpuPowerInfo } from '../../api/gpu_power';
import { setGpuProfile } from '../../api/gpu_power';
import type { UiTexts } from '../../i18n';
import { fillPlaceholders } from '../../i18n/text';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import type { PushToast } from '../../shell/types';
import {
  detectActiveProfile,
  matchingProfile,
  PROFILE_KEYS,
  profileTarget,
  type ProfileKey,
  type ProfileTarget,
} from './gpu_profiles';

export interface PowerProfilePickerProps {
  s: UiTexts;
  info: GpuPowerInfo;
  onApplied: () => void;
  pushToast: PushToast;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function profileTexts(s: UiTexts, key: ProfileKey): { label: string; hint: string } {
  const texts = s.hardware;
  if (key === 'silent') return { label: texts.modeSilent, hint: texts.modeSilentHint };
  if (key === 'standard') return { label: texts.modeStandard, hint: texts.modeStandardHint };
  return { label: texts.modeGaming, hint: texts.modeGamingHint };
}

function clockText(s: UiTexts, target: ProfileTarget): string {
  return target.lockClockMhz === null
    ? s.hardware.modeClockAuto
    : fillPlaceholders(s.hardware.modeClockLocked, { mhz: target.lockClockMhz });
}

export function PowerProfilePicker({ s, info, onApplied, pushToast }: PowerProfilePickerProps) {
  const texts = s.hardware;
  const mounted = useMounted();
  // Chosen once from what the card shows at mount; afterwards only the user changes it.
  const [selected, setSelected] = useState<ProfileKey>(() => detectActiveProfile(info));
  const [busy, setBusy] = useState(false);
  const [stage, setStage] = useState<string | null>(null);

  const target = profileTarget(info, selected);
  // Standard stands in for a limit that matches no profile, but is not active then.
  const active = target !== null && selected === matchingProfile(info);

  const apply = async () => {
    if (target === null) return;
    setBusy(true);
    try {
      setStage(texts.profileStageReading);
      await wait(420);
      setStage(texts.profileStageApplying);
      await setGpuProfile(target.watts, target.lockClockMhz);
      if (mounted.current) setStage(texts.profileStageSettling);
      await wait(700);
      pushToast('success', fillPlaceholders(texts.profileApplied, { watts: target.watts }));
      onApplied();
    } catch (error) {
      pushToast('error', errorMessage(error));
    } finally {
      if (mounted.current) {
        setStage(null);
        setBusy(false);
      }
    }
  };

  return (
    <div className="mt-3 border-t border-line pt-3" data-power-picker>
      <div className="flex items-start justify-between gap-3">
        <div>
          <div className="text-[10.5px] font-semibold uppercase tracking-[0.14em] text-ink-3">{texts.profilesTitle}</div>
          <p className="mt-0.5 text-[12px] leading-relaxed text-ink-2">{texts.profilesSubtitle}</p>
        </div>
        {info.current_w !== null && (
          <span className="shrink-0 rounded-full border border-line px-2.5 py-1 text-[11px] tabular-nums" data-current-limit>
            {fillPlaceholders(texts.currentLimit, { watts: info.current_w })}
          </span>
        )}
      </div>
      <div className="mt-3 grid gap-2 sm:grid-cols-3">
        {PROFILE_KEYS.map((key) => {
          const profile = profileTexts(s, key);
          const profileGoal = profileTarget(info, key);
          const chosen = key === selected;
          // The muted captions fade too far into the accent tint of the chosen button.
          const caption = chosen ? 'text-ink-2' : 'text-ink-3';
          return (
            <button
              key={key}
              type="button"
              className={`rounded-[10px] border p-3 text-left ${chosen ? 'border-accent bg-accent-soft' : 'border-line'}`}
              aria-pressed={chosen}
              disabled={busy || profileGoal === null}
              onClick={() => setSelected(key)}
              data-profile={key}
            >
              <div className="flex items-baseline justify-between gap-2">
                <span className={`text-[13px] font-semibold ${chosen ? 'text-accent' : ''}`}>{profile.label}</span>
                <span className="text-[13px] font-semibold tabular-nums" data-profile-watts>
                  {profileGoal === null ? '—' : `${profileGoal.watts} W`}
                </span>
              </div>
              {profileGoal !== null && (
                <div className={`mt-0.5 text-[11px] ${profileGoal.lockClockMhz !== null ? 'text-accent' : caption}`}>
                  {clockText(s, profileGoal)}
                </div>
              )}
              <p className={`mt-1 text-[11px] leading-relaxed ${caption}`}>{profile.hint}</p>
            </button>
          );
        })}
      </div>
      <div className="mt-3 flex flex-wrap items-center gap-3">
        <button
          type="button"
          className="tool-primary-action"
          disabled={busy || target === null || active}
          onClick={() => void apply()}
          data-profile-apply
        >
          {busy && <span className="tool-status-spinner" aria-hidden="true" />}
          {busy ? (stage ?? texts.modeApplying) : active ? texts.profileActive : texts.profileApply}
        </button>
        {target !== null && !active && (
          <span className="text-[12px] text-ink-2" data-profile-will-set>
            {fillPlaceholders(texts.profileWillSet, { watts: target.watts, clock: clockText(s, target) })}
          </span>
        )}
      </div>
      {info.default_is_max && <p className="mt-3 text-[11.5px] leading-relaxed text-ink-3">{texts.profileDefaultIsMax}</p>}
      <p className="mt-2 text-[11.5px] leading-relaxed text-ink-3">{texts.profileNote}</p>
    </div>
  );
}
