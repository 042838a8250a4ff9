// The main window's shell in Chromium against the real back end on a fresh simulated PC.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { openMainPage, screenshot, withApp } from "./harness.mjs";

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..");

// The page titles of one language, read from its dictionary source (`tabs: { ... }`),
// whichever quotes the file uses.
function tabTexts(code) {
  const source = readFileSync(join(frontend, "src/i18n", `${code}.ts`), "utf8");
  const block = source.slice(source.indexOf("\n  tabs: {"));
  const body = block.slice(0, block.indexOf("\n  },"));
  const entries = [...body.matchAll(/^\s+(\w+): (["'])((?:\\.|(?!\2).)*)\2,$/gm)];
  return Object.fromEntries(entries.map((m) => [m[1], m[3].replace(/\\(.)/g, "$1")]));
}

// Each theme's application background and accent.
const THEMES = [
  ["violet", "#10091f", "#ff5c8a"], ["teal_depths", "#071a1a", "#35e0c0"],
  ["amber_dusk", "#1a1006", "#ffb84d"], ["crimson_steel", "#1a0a0f", "#ff4d6d"],
  ["ocean_blue", "#050e1a", "#3d8bff"], ["forest_emerald", "#06140d", "#2ecc71"],
  ["royal_gold", "#170f02", "#e8b923"], ["slate_mono", "#0b0d10", "#9aa5b1"],
  ["indigo_night", "#0a0a1f", "#6c63ff"], ["coral_sunset", "#1a0d08", "#ff7a45"],
  ["rose_quartz", "#1a0e14", "#ffafcb"], ["cyber_lime", "#0a140a", "#b6ff3c"],
  ["copper_forge", "#1a1108", "#d98b4a"], ["magenta_pulse", "#1a0817", "#ff2fd0"],
];

const PAGES = ["overview", "profiles", "ledger", "scan", "health", "hardware",
  "performance", "gaming", "privacy", "ui", "startup", "manutenzione"];

function rgb(hex) {
  const n = Number.parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}

const open = openMainPage;

const options = { timeout: 120_000 };

test("the window opens on the Overview page with the catalogue counted", options, () =>
  withApp(async ({ page, host, problems }) => {
    await open(page, host);
    assert.equal(await page.locator("h1").textContent(), "Overview");
    assert.equal(await page.locator('[aria-current="page"]').getAttribute("data-page"), "overview");
    await page.locator(".titlebar-applied-text", { hasText: /^0\/61 active$/ }).waitFor();
    assert.deepEqual(problems.errors, []);
  }));

test("each sidebar entry shows its page", options, () =>
  withApp(async ({ page, host }) => {
    await open(page, host);
    const titles = tabTexts("en");
    for (const key of PAGES) {
      await page.locator(`.nav-entry[data-page="${key}"]`).click();
      assert.equal(await page.locator("h1").textContent(), titles[key]);
      await page.locator(`[data-page-body="${key}"]`).waitFor({ state: "attached" });
    }
  }));

test("typing in the search field switches to search mode, Escape leaves it", options, () =>
  withApp(async ({ page, host }) => {
    await open(page, host);
    const field = page.getByRole("textbox", { name: "Search a tweak..." });
    await field.fill("dark");
    await page.locator('.tweak-list[data-search-query="dark"]').waitFor({ state: "attached" });
    assert.equal(await page.locator("[data-page-body]").count(), 0);
    await field.press("Escape");
    await page.locator('[data-page-body="overview"]').waitFor({ state: "attached" });
  }));

test("each of the six languages shows its texts when stored, and is the document's language", options, () =>
  withApp(async ({ page, host }) => {
    for (const code of ["it", "en", "fr", "es", "de", "pt"]) {
      await open(page, host, { "zintrel-lang": code });
      const titles = tabTexts(code);
      assert.equal(await page.locator("h1").textContent(), titles.overview, code);
      const label = await page.locator('.nav-entry[data-page="manutenzione"]').textContent();
      assert.equal(label, titles.manutenzione, code);
      assert.equal(await page.evaluate(() => document.documentElement.lang), code);
    }
  }));

test("each of the 14 themes applies its tokens", options, () =>
  withApp(async ({ page, host }) => {
    for (const [code, background, accent] of THEMES) {
      await open(page, host, { "zintrel-theme": code });
      const seen = await page.evaluate(() => {
        const active = document.querySelector('[aria-current="page"] svg');
        return {
          theme: document.documentElement.getAttribute("data-theme"),
          background: getComputedStyle(document.body).backgroundColor,
          accent: active ? getComputedStyle(active).color : null,
        };
      });
      assert.deepEqual(seen, { theme: code, background: rgb(background), accent: rgb(accent) });
      // Two themes kept as pictures of the whole window, for a look by eye.
      if (code === "violet" || code === "ocean_blue") {
        await page.setViewportSize({ width: 1280, height: 800 });
        await screenshot(page, `main-window-${code}.png`, { fullPage: false });
      }
    }
  }));
