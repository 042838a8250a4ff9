// The main window's program.
import { StrictMode, useLayoutEffect } from 'react';
import { createRoot } from 'react-dom/client';
import './fonts';
import { loadDictionary } from './i18n';
import './main.css';
import { startRepairProgressListener } from './pages/health/repair_progress_listener';
import { storedLanguage } from './prefs/preferences';
import App from './shell/App';
import { PAGES } from './shell/PageBody';

// The start-up benchmark reads these marks to see where the time to the first paint goes.
function FirstCommitMark() {
  useLayoutEffect(() => void performance.mark('first-commit'), []);
  return null;
}

// The stored language's texts and the first page come before the first render, so the window
// opens whole, in its language, with no text changing after it appears. Both are asked for
// first, before the script posts anything to the host.
const texts = loadDictionary(storedLanguage()).then(() => performance.mark('texts-ready'));
const firstPage = PAGES.overview.preload().then(() => performance.mark('first-page-ready'));
startRepairProgressListener();
void Promise.all([texts, firstPage]).then(() =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
      <FirstCommitMark />
    </StrictMode>,
  ),
);
