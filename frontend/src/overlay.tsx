// The overlay window's program: fixed English labels, no dictionary.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './fonts';
import { HudOverlay } from './overlay/HudOverlay';

createRoot(document.getElementById('hud-root')!).render(
  <StrictMode>
    <HudOverlay />
  </StrictMode>,
);
