// The main window's program.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './fonts';
import { loadDictionary } from './i18n';
import './main.css';
import { startRepairProgressListener } from './pages/health/repair_progress_listener';
import { storedLanguage } from './prefs/preferences';
import App from './shell/App';
import { PAGES } from './shell/PageBody';

startRepairProgressListener();

// The stored language's texts and the first page come before the first render, so the window
// opens whole, in its language, with no text changing after it appears.
void Promise.all([loadDictionary(storedLanguage()), PAGES.overview.preload()]).then(() =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
