// The password breach check of the privacy page. The password stays in the page: only five
// characters of its hash are sent, and it is kept nowhere once the panel is gone.
import { useState } from 'react';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { useMounted } from '../../lib/hooks/use_mounted';
import { checkPasswordBreach } from './password_check';
import './privacy.css';

type Outcome = { kind: 'breached'; count: number } | { kind: 'safe' } | { kind: 'error' } | null;

export function PasswordCheckPanel({ s }: { s: UiTexts }) {
  const [password, setPassword] = useState('');
  const [checking, setChecking] = useState(false);
  const [outcome, setOutcome] = useState<Outcome>(null);
  const mounted = useMounted();

  const check = async () => {
    if (password === '') return;
    setChecking(true);
    setOutcome(null);
    let result: Outcome;
    try {
      const count = await checkPasswordBreach(password);
      result = count === null ? { kind: 'safe' } : { kind: 'breached', count };
    } catch {
      result = { kind: 'error' };
    }
    if (!mounted.current) return;
    setOutcome(result);
    setChecking(false);
  };

  return (
    <section className="tool-panel password-check" data-testid="password-check">
      <span className="password-check-icon" aria-hidden="true">
        <svg width="20" height="20" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round">
          <rect x="5" y="11" width="14" height="10" rx="2" />
          <path d="M8 11V7a4 4 0 0 1 8 0v4" />
        </svg>
      </span>
      <div className="password-check-body">
        <h2 className="panel-title">{s.passwordCheck.title}</h2>
        <p className="password-check-description">{s.passwordCheck.description}</p>
        <div className="password-check-row">
          <input
            type="password"
            className="password-check-input"
            placeholder={s.passwordCheck.placeholder}
            aria-label={s.passwordCheck.placeholder}
            value={password}
            onChange={(event) => {
              setPassword(event.target.value);
              setOutcome(null);
            }}
          />
          <button type="button" className="password-check-button" disabled={checking || password === ''} onClick={() => void check()}>
            {checking ? s.passwordCheck.checking : s.passwordCheck.button}
          </button>
        </div>
        {outcome && (
          <p className="password-check-result" data-outcome={outcome.kind}>
            {outcome.kind === 'safe'
              ? s.passwordCheck.safe
              : outcome.kind === 'breached'
                ? fillPlaceholders(s.passwordCheck.breached, { count: String(outcome.count) })
                : s.passwordCheck.error}
          </p>
        )}
      </div>
    </section>
  );
}
