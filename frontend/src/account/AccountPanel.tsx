// The account section of the account menu: the signed-in view, or the sign-in, registration
// and password-reset forms. Created anew with every opening of the menu.
import { useState, type FormEvent } from 'react';
import type { UiTexts } from '../i18n';
import { errorMessage } from '../lib/errors';
import type { AuthMode } from './account_service';
import { AvatarBadge } from './AvatarBadge';
import type { AccountOperations, AccountState } from './use_account';

export interface AccountPanelProps extends AccountOperations {
  s: UiTexts;
  auth: AccountState;
  avatar: string | null;
  onChangePhoto: () => void;
  onRemovePhoto: () => void;
}

type View = AuthMode | 'forgot';

/** No white space, one "@" with something before it, and a "." inside the part after it. */
export function isValidEmail(email: string): boolean {
  if (/\s/.test(email)) return false;
  const parts = email.split('@');
  if (parts.length !== 2 || parts[0] === '') return false;
  const domain = parts[1];
  const dot = domain.indexOf('.', 1);
  return dot > 0 && dot < domain.length - 1;
}

/** The first failed check of a form, in the order the form makes them; null when all pass. */
export function formProblem(
  s: UiTexts,
  view: AuthMode,
  fields: { email: string; password: string; firstName: string; lastName: string; dateOfBirth: string },
): string | null {
  if (!isValidEmail(fields.email)) return s.auth.emailInvalid;
  // String length counts UTF-16 code units.
  if (fields.password.length < 8) return s.auth.passwordTooShort;
  if (view === 'register' && (fields.firstName.trim() === '' || fields.lastName.trim() === '' || fields.dateOfBirth === '')) {
    return s.auth.registerDetailsRequired;
  }
  return null;
}

function SignedIn({ s, auth, avatar, onChangePhoto, onRemovePhoto, onLogout, onResendVerification }: AccountPanelProps & { auth: { email: string; emailVerified: boolean } }) {
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');
  const resend = async () => {
    setError('');
    setSuccess('');
    try {
      await onResendVerification();
      setSuccess(s.auth.verificationSent);
    } catch (failure) {
      setError(errorMessage(failure));
    }
  };
  return (
    <div className="account-panel" data-view="signed-in">
      <div className="account-identity">
        <button type="button" className="account-photo-button" title={s.menu.changePhoto} aria-label={s.menu.changePhoto} onClick={onChangePhoto}>
          <AvatarBadge email={auth.email} photo={avatar} size="md" />
          <span className="account-photo-veil" aria-hidden="true">
            <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinejoin="round">
              <path d="M4 8h3l2-3h6l2 3h3v11H4z" />
              <circle cx="12" cy="13" r="3.5" />
            </svg>
          </span>
        </button>
        <div className="account-identity-text">
          <span className="account-email" title={auth.email}>
            {auth.email}
          </span>
          <span className="account-verified" data-verified={auth.emailVerified}>
            {auth.emailVerified ? `✓ ${s.auth.emailVerified}` : s.auth.emailNotVerified}
          </span>
        </div>
      </div>
      {!auth.emailVerified && (
        <button type="button" className="account-resend" onClick={() => void resend()}>
          {s.auth.resendVerification}
        </button>
      )}
      {success && <p className="account-message" data-kind="success">{success}</p>}
      {error && <p className="account-message" data-kind="error">{error}</p>}
      {avatar && (
        <button type="button" className="account-link" onClick={onRemovePhoto}>
          {s.menu.removePhoto}
        </button>
      )}
      <button type="button" className="account-logout" onClick={onLogout}>
        {s.auth.logout}
      </button>
    </div>
  );
}

export function AccountPanel(props: AccountPanelProps) {
  const { s, auth, onAuthenticate, onForgotPassword } = props;
  const [view, setView] = useState<View>('login');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [firstName, setFirstName] = useState('');
  const [lastName, setLastName] = useState('');
  const [dateOfBirth, setDateOfBirth] = useState('');
  const [keep, setKeep] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');

  if (auth.status === 'authenticated') return <SignedIn {...props} auth={auth} />;

  const switchTo = (next: View) => {
    setView(next);
    setError('');
    if (next === 'login') setSuccess('');
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (view === 'forgot') {
      setSuccess('');
      if (!isValidEmail(email)) return setError(s.auth.emailInvalid);
      setBusy(true);
      try {
        await onForgotPassword(email);
        setSuccess(s.auth.forgotPasswordSent);
      } catch (failure) {
        setError(errorMessage(failure));
      } finally {
        setBusy(false);
      }
      return;
    }
    const problem = formProblem(s, view, { email, password, firstName, lastName, dateOfBirth });
    if (problem !== null) return setError(problem);
    setBusy(true);
    try {
      const extra = view === 'register' ? { firstName, lastName, dateOfBirth } : undefined;
      await onAuthenticate(view, email, password, extra, view === 'register' ? true : keep);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  const submitLabel = busy
    ? s.auth.working
    : view === 'forgot'
      ? s.auth.forgotPasswordButton
      : view === 'register'
        ? s.auth.registerButton
        : s.auth.loginButton;

  return (
    <form className="account-panel" data-view={view} onSubmit={(event) => void submit(event)}>
      <h2 className="account-heading">{s.menu.account}</h2>
      {view === 'register' && (
        <>
          <input className="account-input" type="text" placeholder={s.auth.firstName} aria-label={s.auth.firstName} value={firstName} onChange={(e) => setFirstName(e.target.value)} />
          <input className="account-input" type="text" placeholder={s.auth.lastName} aria-label={s.auth.lastName} value={lastName} onChange={(e) => setLastName(e.target.value)} />
          <input className="account-input" type="date" value={dateOfBirth} onChange={(e) => setDateOfBirth(e.target.value)} />
        </>
      )}
      <input className="account-input" type="email" placeholder={s.auth.email} aria-label={s.auth.email} value={email} onChange={(e) => setEmail(e.target.value)} />
      {view !== 'forgot' && (
        <input className="account-input" type="password" placeholder={s.auth.password} aria-label={s.auth.password} value={password} onChange={(e) => setPassword(e.target.value)} />
      )}
      {view === 'login' && (
        <label className="account-keep">
          <input type="checkbox" checked={keep} onChange={(e) => setKeep(e.target.checked)} />
          {s.auth.rememberMe}
        </label>
      )}
      {view === 'forgot' && success && <p className="account-message" data-kind="success">{success}</p>}
      {error && <p className="account-message" data-kind="error">{error}</p>}
      <button type="submit" className="account-submit" disabled={busy}>
        {submitLabel}
      </button>
      {view === 'login' && (
        <button type="button" className="account-link" onClick={() => switchTo('forgot')}>
          {s.auth.forgotPasswordLink}
        </button>
      )}
      {view === 'forgot' ? (
        <button type="button" className="account-link" onClick={() => switchTo('login')}>
          {s.auth.backToLogin}
        </button>
      ) : (
        <button type="button" className="account-link" onClick={() => switchTo(view === 'login' ? 'register' : 'login')}>
          {view === 'login' ? s.auth.switchToRegister : s.auth.switchToLogin}
        </button>
      )}
    </form>
  );
}
