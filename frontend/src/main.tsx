// The main window's program.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./fonts";
import "./main.css";
import App from "./shell/App";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
