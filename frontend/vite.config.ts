// Two pages, one shared module. The build output is embedded into the program as it is: the
// pages, the programs `main` and `overlay`, the shared module `window` (the UI library, the host
// module and the font faces), a chunk per page and per language's texts with the chunks they
// share, their stylesheets, the font subsets and the two images of public/. Nothing is inlined
// as a data URL and no source maps are made.
import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

const root = import.meta.dirname;

export default defineConfig({
  plugins: [react(), tailwindcss()],
  build: {
    outDir: process.env.ZINTREL_FRONTEND_OUT ?? resolve(root, "dist"),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // Both web views know module preloads natively.
    modulePreload: { polyfill: false },
    sourcemap: false,
    reportCompressedSize: false,
    rolldownOptions: {
      input: {
        main: resolve(root, "index.html"),
        overlay: resolve(root, "overlay.html"),
      },
      output: {
        codeSplitting: {
          groups: [
            {
              name: "window",
              test: /node_modules[\\/]|[\\/]src[\\/]host[\\/]|[\\/]src[\\/]fonts\.ts/,
            },
          ],
        },
      },
    },
  },
});
