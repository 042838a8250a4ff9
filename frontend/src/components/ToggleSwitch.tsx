// The on/off switch of tweak cards, startup items and scheduled tasks. It shows the state
// it is given and never flips by itself: callers pass the state read back from the back
// end after the change was confirmed.
import type { UiTexts } from '../i18n';

export interface ToggleSwitchProps {
  checked: boolean;
  busy: boolean;
  onClick: () => void;
  s: UiTexts;
}

// While busy the button is marked disabled for assistive technology and ignores presses, but
// stays focusable: a disabled button would drop the keyboard focus to the page at every use.
export function ToggleSwitch({ checked, busy, onClick, s }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      className="toggle-switch group"
      aria-pressed={checked}
      aria-disabled={busy || undefined}
      data-checked={checked}
      onClick={() => {
        if (!busy) onClick();
      }}
    >
      <span className="toggle-switch-label">{checked ? s.toggle.on : s.toggle.off}</span>
      <span className={`toggle-switch-track switch ${checked ? 'switch-on' : 'switch-off'}`}>
        <span className="toggle-switch-knob">
          {busy && <span className="toggle-switch-spinner" aria-hidden="true" />}
        </span>
      </span>
    </button>
  );
}
