// The account and preferences menu at the right end of the page header: the account with its
// profile photo, the language, the theme, the error-report switch, support and about.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { clearAvatar, saveAvatar } from '../api/account';
import { openUrl } from '../api/desktop';
import { LANG_CODES, LANGUAGE_NAMES, type LangCode, type UiTexts } from '../i18n';
import { useKeepFocus } from '../lib/use_keep_focus';
import { errorReportsEnabled, saveErrorReports } from '../prefs/preferences';
import type { PushToast } from '../shell/types';
import { THEMES, type ThemeCode } from '../styles/themes';
import { AccountPanel } from './AccountPanel';
import './account.css';
import { AvatarBadge, PersonIcon } from './AvatarBadge';
import { loadProfilePhoto, makeProfilePhoto } from './profile_photo';
import type { AccountOperations, AccountState } from './use_account';

/** The product's support page. */
export const SUPPORT_URL = 'https://zintrel.test/support';

export interface AccountMenuProps extends AccountOperations {
  s: UiTexts;
  lang: LangCode;
  setLang: (code: LangCode) => void;
  theme: ThemeCode;
  setTheme: (code: ThemeCode) => void;
  auth: AccountState;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  pushToast: PushToast;
}

interface PhotoPair {
  email: string;
  photo: string | null;
}

function CheckMark() {
  return (
    <svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={3} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M5 12.5l4.5 4.5L19 7.5" />
    </svg>
  );
}

export function AccountMenu(props: AccountMenuProps) {
  const { s, lang, setLang, theme, setTheme, auth, open, onOpenChange, pushToast } = props;
  const [reports, setReports] = useState(errorReportsEnabled);
  const [pair, setPair] = useState<PhotoPair | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const email = auth.status === 'authenticated' ? auth.email : null;
  // The address whose answers still count; a newer address or the unmount voids the rest.
  const current = useRef<string | null>(email);
  useLayoutEffect(() => {
    current.current = email;
  }, [email]);
  const photo = pair !== null && pair.email === email ? pair.photo : null;

  useEffect(() => {
    if (email === null) return;
    let live = true;
    void loadProfilePhoto(email).then((answer) => {
      if (live && current.current === email) setPair({ email, photo: answer });
    });
    return () => {
      live = false;
    };
  }, [email]);

  const photoFailed = () => pushToast('error', s.menu.photoFailed);

  const onPicked = async (file: File | undefined) => {
    if (chooser.current) chooser.current.value = '';
    if (!file) return;
    const owner = current.current;
    try {
      const made = await makeProfilePhoto(file);
      if (owner === null || current.current === null) return;
      await saveAvatar(owner, made);
      setPair({ email: owner, photo: made });
    } catch {
      photoFailed();
    }
  };

  const onRemovePhoto = async () => {
    const owner = current.current;
    if (owner === null) return;
    try {
      await clearAvatar(owner);
      setPair({ email: owner, photo: null });
    } catch {
      photoFailed();
    }
  };

  const close = () => {
    onOpenChange(false);
    button.current?.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (!open || event.key !== 'Escape') return;
    event.stopPropagation();
    close();
  };

  return (
    <div className="account-menu" onKeyDown={onKeyDown}>
      {open && <div className="account-menu-layer" data-testid="account-menu-layer" onClick={() => onOpenChange(false)} />}
      <button
        ref={button}
        type="button"
        className="account-button"
        aria-label={s.menu.account}
        aria-expanded={open}
        data-open={open}
        onClick={() => onOpenChange(!open)}
      >
        {email !== null ? (
          <AvatarBadge email={email} photo={photo} size="sm" />
        ) : (
          <span className="account-button-person">
            <PersonIcon size={16} />
          </span>
        )}
      </button>
      <input
        ref={chooser}
        type="file"
        accept="image/*"
        hidden
        data-testid="photo-chooser"
        onChange={(event) => void onPicked(event.target.files?.[0])}
      />
      {open && (
        <AccountMenuPanel label={s.menu.account}>
          <section className="account-menu-section">
            <AccountPanel
              {...props}
              avatar={photo}
              onChangePhoto={() => chooser.current?.click()}
              onRemovePhoto={() => void onRemovePhoto()}
            />
          </section>
          <section className="account-menu-section">
            <h2 className="account-menu-heading">{s.menu.language}</h2>
            <div className="account-languages">
              {LANG_CODES.map((code) => (
                <button key={code} type="button" className="account-language" aria-pressed={code === lang} onClick={() => setLang(code)}>
                  {LANGUAGE_NAMES[code]}
                  {code === lang && <CheckMark />}
                </button>
              ))}
            </div>
          </section>
          <section className="account-menu-section">
            <h2 className="account-menu-heading">{s.menu.theme}</h2>
            <div className="account-themes">
              {THEMES.map((option) => (
                <button
                  key={option.code}
                  type="button"
                  className="account-theme"
                  title={option.label}
                  aria-label={option.label}
                  aria-pressed={option.code === theme}
                  style={{ background: option.swatch }}
                  onClick={() => setTheme(option.code)}
                >
                  {option.code === theme && <CheckMark />}
                </button>
              ))}
            </div>
          </section>
          <section className="account-menu-section">
            <div className="account-reports">
              <h2 className="account-menu-heading" id="account-reports-heading">
                {s.menu.errorReports}
              </h2>
              <button
                type="button"
                role="switch"
                className="account-switch"
                aria-checked={reports}
                aria-labelledby="account-reports-heading"
                onClick={() => {
                  saveErrorReports(!reports);
                  setReports(!reports);
                }}
              >
                <span className="account-switch-knob" />
              </button>
            </div>
            <p className="account-menu-text">{s.menu.errorReportsBody}</p>
          </section>
          <section className="account-menu-section">
            <h2 className="account-menu-heading">{s.menu.support}</h2>
            <button type="button" className="account-support" onClick={() => void openUrl(SUPPORT_URL).catch(() => undefined)}>
              {s.menu.reportIssue}
              <svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" aria-hidden="true">
                <path d="M7 17L17 7M9 7h8v8" />
              </svg>
            </button>
          </section>
          <section className="account-menu-section">
            <h2 className="account-menu-heading">{s.menu.about}</h2>
            <p className="account-menu-text">{s.menu.aboutBody}</p>
          </section>
        </AccountMenuPanel>
      )}
    </div>
  );
}

// The open panel. It takes the focus back when the control that had it goes away (the sign-in
// form once signed in), so Escape still closes the menu.
function AccountMenuPanel({ label, children }: { label: string; children: ReactNode }) {
  const panel = useKeepFocus<HTMLDivElement>();
  return (
    <div ref={panel} className="account-menu-panel" role="dialog" aria-label={label} tabIndex={-1}>
      {children}
    </div>
  );
}
