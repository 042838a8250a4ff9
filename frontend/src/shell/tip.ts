// The root's tip handler: asks the account service for the tip page and opens it in the
// default browser, only when the reply names an absolute https address.
import { requestTipUrl } from '../account/account_service';
import { openUrl } from '../api/desktop';
import type { UiTexts } from '../i18n';
import { errorMessage } from '../lib/errors';
import { isOpenableUrl } from '../lib/open_url';
import type { PushToast } from './types';

export async function tip(s: UiTexts, pushToast: PushToast, quantity: number): Promise<void> {
  try {
    const url = await requestTipUrl(quantity);
    if (!isOpenableUrl(url)) return pushToast('error', s.coffee.urlRefused);
    await openUrl(url);
  } catch (error) {
    pushToast('error', errorMessage(error));
  }
}
