// The overlay window's program.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './fonts';

function Overlay() {
  return <div style={{ fontFamily: "'Inter Variable', sans-serif" }}>Zintrel HUD</div>;
}

createRoot(document.getElementById("hud-root")!).render(
  <StrictMode>
    <Overlay />
  </StrictMode>,
);
