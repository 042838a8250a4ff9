// The back end's account commands: the per-account profile photos, the legacy photo's hand-over,
// and the kept sign-in's token, which only the back end stores.
import { call } from './commands';

export const readAvatar = (email: string) => call('read_avatar', { email });
export const saveAvatar = (email: string, dataUrl: string) => call('save_avatar', { email, dataUrl });
export const clearAvatar = (email: string) => call('clear_avatar', { email });
export const adoptLegacyAvatar = (email: string) => call('adopt_legacy_avatar', { email });
export const discardLegacyAvatar = () => call('discard_legacy_avatar');

export const storeAccountToken = (token: string) => call('store_account_token', { token });
/** The kept token, or null when none is stored or it cannot be read. */
export const readAccountToken = () => call('read_account_token');
export const clearAccountToken = () => call('clear_account_token');
