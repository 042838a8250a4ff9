// The browsers found on this PC with the size of their caches and cookies, each cleared on its
// own. A running browser cannot be cleared; the list is read once per showing of the card.
import { useState } from 'react';
import { listBrowserCleanup, runBrowserCleanup, type BrowserCacheEntry } from '../../api/browsers';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';
import './cleanup.css';
import { GlobeIcon } from './disk_icons';
import './disk_tools.css';

export function BrowserCleanupCard({ s, onToast }: { s: UiTexts; onToast: PushToast }) {
  const texts = s.browserCleanup;
  const [browsers, setBrowsers] = useState<BrowserCacheEntry[] | null>(null);
  // The browser whose clearing started last; the end of any clearing lets go of it.
  const [clearing, setClearing] = useState<string | null>(null);
  const mounted = useMounted();
  useReplyOnMount(listBrowserCleanup, setBrowsers, () => setBrowsers([]));

  const clear = async (browser: BrowserCacheEntry) => {
    setClearing(browser.id);
    try {
      const result = await runBrowserCleanup(browser.id);
      onToast('success', fillPlaceholders(texts.clearedToast, { browser: browser.name, freed: formatBytes(result.freed_bytes) }));
      if (mounted.current) {
        setBrowsers((rows) => rows?.map((row) => (row.id === browser.id ? { ...row, cache_bytes: 0, cookies_bytes: 0 } : row)) ?? rows);
      }
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setClearing(null);
    }
  };

  return (
    <div className="tool-panel" data-testid="browser-cleanup">
      <div className="disk-card">
        <span className="disk-card-icon" data-tint="sky">
          <GlobeIcon size={18} />
        </span>
        <div className="disk-card-copy">
          <h2 className="type-card">{texts.title}</h2>
          <p>{texts.description}</p>
        </div>
      </div>
      {browsers !== null && browsers.length === 0 && <p className="cleanup-note browser-none">{texts.noneFound}</p>}
      {browsers !== null && browsers.length > 0 && (
        <div className="browser-rows">
          {browsers.map((browser) => (
            <div key={browser.id} className="browser-row" data-browser={browser.id}>
              <div className="browser-row-copy">
                <strong>{browser.name}</strong>
                <span>
                  {browser.running
                    ? fillPlaceholders(texts.runningWarning, { browser: browser.name })
                    : `${texts.cache} ${formatBytes(browser.cache_bytes)} · ${texts.cookies} ${formatBytes(browser.cookies_bytes)}`}
                </span>
              </div>
              <button
                type="button"
                className="tool-primary-action"
                disabled={browser.running || clearing === browser.id}
                onClick={() => void clear(browser)}
              >
                {clearing === browser.id ? texts.clearing : texts.clearButton}
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
