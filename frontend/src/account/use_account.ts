// The main window's account state: read from the kept session at start, refreshed from the
// account service at start and on every focus of the window, set by a sign-in or registration,
// and ended by a sign-out or a 401.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { UiTexts } from '../i18n';
import { errorMessage } from '../lib/errors';
import { clearSession, loadSession, storedEmail, storedToken, storeSession } from '../prefs/session';
import type { PushToast } from '../shell/types';
import {
  fetchAccount,
  requestPasswordReset,
  requestToken,
  requestVerificationMail,
  type AuthMode,
  type RegisterDetails,
} from './account_service';
import { adoptLegacyPhoto, discardLegacyPhoto } from './profile_photo';

export type AccountState =
  | { status: 'anonymous' }
  | { status: 'authenticated'; email: string; emailVerified: boolean };

const ANONYMOUS: AccountState = { status: 'anonymous' };

/** Signed in with the stored address, not yet verified, when both a token and an address are kept. */
export function initialAccountState(): AccountState {
  const email = storedEmail();
  return email !== null && storedToken() !== null ? { status: 'authenticated', email, emailVerified: false } : ANONYMOUS;
}

/** The four operations the account menu passes on to its panel. */
export interface AccountOperations {
  onAuthenticate: (
    mode: AuthMode,
    email: string,
    password: string,
    extra?: RegisterDetails,
    keep?: boolean,
  ) => Promise<void>;
  onLogout: () => void;
  onResendVerification: () => Promise<void>;
  onForgotPassword: (email: string) => Promise<void>;
}

export function useAccount(s: UiTexts, pushToast: PushToast): { auth: AccountState } & AccountOperations {
  const [auth, setAuth] = useState<AccountState>(ANONYMOUS);
  // The texts of the moment a notice is made, without making every operation new per language.
  const texts = useRef(s);
  useLayoutEffect(() => {
    texts.current = s;
  }, [s]);

  const signOut = useCallback(async () => {
    setAuth(ANONYMOUS);
    void discardLegacyPhoto();
    try {
      await clearSession();
    } catch (error) {
      pushToast('error', errorMessage(error));
    }
  }, [pushToast]);

  const refreshAccount = useCallback(async () => {
    const token = storedToken();
    if (token === null) return;
    const reply = await fetchAccount(token);
    // An answer for a session that ended or was replaced meanwhile decides nothing.
    if (storedToken() !== token) return;
    if (reply.kind === 'unauthorized') return signOut();
    if (reply.kind === 'failed') return pushToast('error', texts.current.toasts.accountRefreshFailed);
    setAuth({ status: 'authenticated', ...reply.status });
  }, [pushToast, signOut]);

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void loadSession().then((failure) => {
      if (failure !== null) pushToast('error', failure);
      setAuth(initialAccountState());
      void refreshAccount();
      const email = storedEmail();
      if (email !== null) void adoptLegacyPhoto(email);
    });
  }, [pushToast, refreshAccount]);

  useEffect(() => {
    const onFocus = () => void refreshAccount();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [refreshAccount]);

  const operations = useMemo<AccountOperations>(
    () => ({
      onAuthenticate: async (mode, email, password, extra, keep = true) => {
        const token = await requestToken(mode, email, password, extra);
        try {
          await storeSession(token, email, mode === 'register' || keep);
        } catch (error) {
          // Storing cleared every place first: nothing of a session is left.
          setAuth(ANONYMOUS);
          throw error;
        }
        setAuth({ status: 'authenticated', email, emailVerified: false });
        await refreshAccount();
      },
      onLogout: () => void signOut(),
      onResendVerification: async () => {
        const token = storedToken();
        if (token === null) throw new Error(texts.current.auth.resendNoSession);
        await requestVerificationMail(token);
      },
      onForgotPassword: requestPasswordReset,
    }),
    [refreshAccount, signOut],
  );

  return { auth, ...operations };
}
