// The cookie cleaner: per-browser counts of the cookies outside the keep-list, cleaning one
// closed browser at a time (the back end backs it up first) and undoing its last clean, and the
// keep-list editor. Hosts come from the browsers' databases and are shown as text only.
import { useState, type FormEvent } from 'react';
import {
  cleanCookies,
  cookieWhitelist,
  resetCookieWhitelist,
  restoreCookies,
  scanCookies,
  setCookieWhitelist,
  type CookieBrowserScan,
} from '../../api/cookies';
import { PanelHeader } from '../../components';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';
import './cleanup.css';
import { GlobeIcon } from './disk_icons';
import './disk_tools.css';

const SHOWN_HOSTS = 5;

function siteList(scan: CookieBrowserScan): string {
  return scan.top_removable
    .slice(0, SHOWN_HOSTS)
    .map(({ host }) => (host.startsWith('.') ? host.slice(1) : host))
    .join(', ');
}

export function CookieCleanerPanel({ s, onToast }: { s: UiTexts; onToast: PushToast }) {
  const texts = s.cookieCleaner;
  const [scan, setScan] = useState<CookieBrowserScan[] | null>(null);
  const [keepList, setKeepList] = useState<string[]>([]);
  const [entry, setEntry] = useState('');
  const [scanning, setScanning] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const [editorShown, setEditorShown] = useState(false);
  const mounted = useMounted();
  useReplyOnMount(cookieWhitelist, setKeepList);

  const runScan = async () => {
    setScanning(true);
    try {
      const reply = await scanCookies();
      if (mounted.current) setScan(reply);
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setScanning(false);
    }
  };

  // A scan result held (an empty one too) is brought up to date after every keep-list change.
  const rescanIfShown = async () => {
    if (scan !== null) await runScan();
  };

  const storeKeepList = async (next: string[]) => {
    setKeepList(next);
    try {
      await setCookieWhitelist(next);
      await rescanIfShown();
    } catch (error) {
      onToast('error', errorMessage(error));
    }
  };

  const restoreDefaults = async () => {
    try {
      await resetCookieWhitelist();
      const list = await cookieWhitelist();
      if (mounted.current) setKeepList(list);
      await rescanIfShown();
    } catch (error) {
      onToast('error', errorMessage(error));
    }
  };

  const add = (event: FormEvent) => {
    event.preventDefault();
    const domain = entry.trim().toLowerCase();
    if (!domain.includes('.')) return;
    setEntry('');
    void storeKeepList([...new Set([...keepList, domain])].sort());
  };

  const runOnRow = async (row: CookieBrowserScan, action: () => Promise<string>) => {
    setBusy(row.id);
    try {
      onToast('success', await action());
      await runScan();
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setBusy(null);
    }
  };

  const clean = (row: CookieBrowserScan) =>
    runOnRow(row, async () => {
      const result = await cleanCookies([row.id]);
      return fillPlaceholders(texts.cleanedToast, { removed: result.removed, kept: result.kept });
    });

  const restore = (row: CookieBrowserScan) =>
    runOnRow(row, async () => {
      await restoreCookies(row.id);
      return fillPlaceholders(texts.restoredToast, { browser: row.name });
    });

  return (
    <div className="tool-panel cookie-cleaner" data-testid="cookie-cleaner">
      <PanelHeader
        icon={
          <span className="disk-card-icon" data-tint="teal">
            <GlobeIcon size={18} />
          </span>
        }
        title={texts.title}
        description={texts.description}
      />
      <div className="cookie-controls">
        <button
          type="button"
          className="tool-primary-action"
          data-tint="teal"
          disabled={scanning}
          aria-busy={scanning}
          onClick={() => void runScan()}
        >
          {scanning ? texts.scanning : texts.scanButton}
        </button>
        <button type="button" className="text-button" aria-expanded={editorShown} onClick={() => setEditorShown((shown) => !shown)}>
          {texts.whitelistTitle}
        </button>
      </div>
      {editorShown && (
        <div className="cookie-editor" data-testid="cookie-keep-list">
          <p className="cleanup-note">{texts.whitelistNote}</p>
          <form className="cookie-add" onSubmit={add}>
            <input
              type="text"
              value={entry}
              placeholder={texts.whitelistPlaceholder}
              aria-label={texts.whitelistPlaceholder}
              onChange={(event) => setEntry(event.target.value)}
            />
            <button type="submit" className="tool-secondary-action">
              {texts.whitelistAdd}
            </button>
          </form>
          <div className="cookie-chips">
            {keepList.map((domain) => (
              <button
                key={domain}
                type="button"
                className="cookie-chip"
                title={texts.whitelistRemove}
                onClick={() => void storeKeepList(keepList.filter((kept) => kept !== domain))}
              >
                {domain}
                <span className="cookie-chip-x" aria-hidden="true">
                  ×
                </span>
              </button>
            ))}
          </div>
          <button type="button" className="text-button cookie-reset" onClick={() => void restoreDefaults()}>
            {texts.whitelistReset}
          </button>
        </div>
      )}
      {scan !== null && scan.length === 0 && <p className="cleanup-note">{texts.noneFound}</p>}
      {scan !== null && scan.length > 0 && (
        <>
          <div className="browser-rows">
            {scan.map((row) => {
              const rowBusy = busy === row.id;
              return (
                <div key={row.id} className="browser-row cookie-row" data-browser={row.id}>
                  <div className="browser-row-copy">
                    <strong className="cookie-row-name">{row.name}</strong>
                    <span>{fillPlaceholders(texts.totals, { removable: row.removable, protected: row.protected })}</span>
                    {row.running && <span className="cookie-running">{fillPlaceholders(texts.runningWarning, { browser: row.name })}</span>}
                    {!row.running && row.removable === 0 && <span className="cleanup-note">{texts.nothingToClean}</span>}
                    {row.top_removable.length > 0 && (
                      <span className="cookie-sites" data-testid="cookie-sites">
                        {`${texts.topDomains} ${siteList(row)}`}
                      </span>
                    )}
                  </div>
                  <button
                    type="button"
                    className="tool-secondary-action"
                    title={texts.restoreButton}
                    disabled={row.running || rowBusy}
                    onClick={() => void restore(row)}
                  >
                    {rowBusy ? texts.restoring : texts.restoreButton}
                  </button>
                  <button
                    type="button"
                    className="tool-primary-action"
                    data-tint="teal"
                    disabled={row.running || rowBusy || row.removable === 0}
                    onClick={() => void clean(row)}
                  >
                    {rowBusy ? texts.cleaning : texts.cleanButton}
                  </button>
                </div>
              );
            })}
          </div>
          <p className="cleanup-note">{texts.backupNote}</p>
        </>
      )}
    </div>
  );
}
