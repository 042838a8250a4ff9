// Other programs' caches: measured row by row (the back end's progress events drive a counter),
// grouped by kind, and the ticked ones deleted for good.
import { useState } from 'react';
import {
  APP_CACHE_PROGRESS_EVENT,
  cleanAppCaches,
  scanAppCaches,
  type AppCacheItem,
  type AppCacheProgress,
} from '../../api/app_caches';
import { PanelHeader } from '../../components';
import { WasteBinIcon } from '../../components/icons';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useHostEvent } from '../../lib/hooks/use_host_event';
import { useMounted } from '../../lib/hooks/use_mounted';
import type { PushToast } from '../../shell/types';
import './cleanup.css';
import './disk_tools.css';

const CATEGORIES = ['shaders', 'launchers', 'apps', 'dev', 'windows'] as const;

function categoryLabel(texts: UiTexts['appCache'], category: (typeof CATEGORIES)[number]): string {
  switch (category) {
    case 'shaders':
      return texts.catShaders;
    case 'launchers':
      return texts.catLaunchers;
    case 'apps':
      return texts.catApps;
    case 'dev':
      return texts.catDev;
    case 'windows':
      return texts.catWindows;
  }
}

export function AppCachePanel({ s, onToast }: { s: UiTexts; onToast: PushToast }) {
  const texts = s.appCache;
  const names: Readonly<Record<string, string>> = texts.names;
  const [items, setItems] = useState<AppCacheItem[] | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const [scanning, setScanning] = useState(false);
  const [cleaning, setCleaning] = useState(false);
  const [progress, setProgress] = useState<AppCacheProgress | null>(null);
  const mounted = useMounted();
  useHostEvent<AppCacheProgress>(APP_CACHE_PROGRESS_EVENT, setProgress);

  const runScan = async () => {
    setScanning(true);
    try {
      const reply = await scanAppCaches();
      if (mounted.current) {
        setItems(reply);
        setSelection(reply.map((item) => item.id));
      }
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) {
        setScanning(false);
        setProgress(null);
      }
    }
  };

  const clean = async () => {
    setCleaning(true);
    try {
      const result = await cleanAppCaches(selection);
      onToast('success', fillPlaceholders(texts.cleanedToast, { freed: formatBytes(result.freed_bytes) }));
      if (result.skipped > 0) onToast('error', fillPlaceholders(texts.skippedNote, { count: result.skipped }));
      await runScan();
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setCleaning(false);
    }
  };

  const toggle = (id: string) =>
    setSelection((chosen) => (chosen.includes(id) ? chosen.filter((kept) => kept !== id) : [...chosen, id]));

  const selectedBytes = (items ?? []).filter((item) => selection.includes(item.id)).reduce((sum, item) => sum + item.bytes, 0);

  return (
    <div className="tool-panel app-caches" data-testid="app-caches">
      <PanelHeader
        icon={
          <span className="disk-card-icon" data-tint="sky">
            <WasteBinIcon size={18} />
          </span>
        }
        title={texts.title}
        description={texts.description}
      />
      <div className="cookie-controls">
        <button
          type="button"
          className="tool-primary-action"
          data-tint="sky"
          disabled={scanning || cleaning}
          aria-busy={scanning}
          onClick={() => void runScan()}
        >
          {scanning ? texts.scanning : texts.scanButton}
        </button>
        {items !== null && items.length > 0 && (
          <>
            <button
              type="button"
              className="tool-secondary-action"
              disabled={cleaning || scanning || selection.length === 0}
              onClick={() => void clean()}
            >
              {cleaning ? texts.cleaning : texts.cleanButton}
            </button>
            <span className="cleanup-note">{fillPlaceholders(texts.selectedTotal, { size: formatBytes(selectedBytes) })}</span>
          </>
        )}
        {scanning && progress !== null && (
          <span className="cleanup-note app-cache-counter" data-testid="app-cache-counter">
            {`${progress.index} / ${progress.total}`}
          </span>
        )}
      </div>
      {items !== null && items.length === 0 && <p className="cleanup-note">{texts.noneFound}</p>}
      {items !== null && items.length > 0 && (
        <>
          <p className="cleanup-note">{texts.permanentNote}</p>
          {CATEGORIES.filter((category) => items.some((item) => item.category === category)).map((category) => (
            <section key={category} className="app-cache-section" data-category={category}>
              <h3>{categoryLabel(texts, category)}</h3>
              {items
                .filter((item) => item.category === category)
                .map((item) => (
                  <label key={item.id} className="app-cache-row" data-cache={item.id}>
                    <input type="checkbox" checked={selection.includes(item.id)} onChange={() => toggle(item.id)} />
                    <span className="app-cache-copy">
                      <span className="app-cache-name">{Object.hasOwn(names, item.id) ? names[item.id] : item.name}</span>
                      {item.blocked_by !== '' && (
                        <span className="cookie-running">{fillPlaceholders(texts.blockedBy, { process: item.blocked_by })}</span>
                      )}
                    </span>
                    <span className="app-cache-size">{formatBytes(item.bytes)}</span>
                  </label>
                ))}
            </section>
          ))}
        </>
      )}
    </div>
  );
}
