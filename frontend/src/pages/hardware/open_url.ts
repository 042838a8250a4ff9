// Opens a vendor page in the default browser. Only https addresses go out: the addresses come
// from the audit, which may also have been read back from local storage.
import { openUrl as openInBrowser } from '../../api/desktop';
import { isOpenableUrl } from '../../lib/open_url';

/** Rejects when the address is refused here or by the host. */
export async function openUrl(url: string): Promise<void> {
  if (!isOpenableUrl(url)) throw `refused to open ${url}`;
  await openInBrowser(url);
}
