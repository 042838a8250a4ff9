// The main window's program.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './fonts';
import './main.css';
import { startRepairProgressListener } from './pages/health/repair_progress_listener';
import App from './shell/App';

startRepairProgressListener();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
