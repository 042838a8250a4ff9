// The window as a reader meets it, in Chromium against the real back end on a fresh simulated PC:
// the accessibility engine's WCAG A and AA rules and the order of headings on every page and the
// three overlays, in English and German at 820 x 600 and 1280 x 800; at 820 x 600 in all six
// languages every panel and card head at its rank's type, no text cut and no sideways scroll; and
// the colours of faint texts over every theme.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { call, openMainPage, waitUntil, withApp } from "./harness.mjs";
import { accessibilityFaults, boxHeads, cutTexts, drawnColours } from "./reading.mjs";

const options = { timeout: 300_000 };

const PAGES = ["overview", "profiles", "ledger", "scan", "health", "hardware",
  "performance", "gaming", "privacy", "ui", "startup", "manutenzione"];

// What shows that a page's data has come, where it comes later than the page.
const LOADED = {
  profiles: ".preset-option",
  scan: ".usage-gauge",
  health: ".repair-box",
  hardware: "[data-gpu-panel]",
  startup: ".switch-row",
  manutenzione: "[data-testid='drive-tools']",
};

// Texts of unbounded length that are cut with an ellipsis and shown whole as their tooltip.
const UNBOUNDED = [".system-monitor-cpu"];

const TYPE_OF_RANK = { panel: "15px 650", card: "13.5px 600" };

// Heads whose rank a reader expects from where they stand, named in English.
const RANKS = {
  profiles: { "Save active tweaks": "panel", "Saved profiles": "panel", "Start with your day": "panel" },
  privacy: { "Zero-Trace Cleaner": "panel", "Mask IP (VPN)COMING SOON": "card" },
  manutenzione: {
    "Disable the indexing service (Windows Search)": "card", "Drive health": "card", "Optimize drive (C:) Admin": "card",
    "Secure Defragmentation Admin": "card", "Clean temporary files": "card", "Flush DNS cache": "card",
    "Browser cleanup": "card", "Selective cookie cleaner": "panel",
  },
};

// Resolves once the page's calls to the back end have ended and none has started for a while.
function callsSettled(page) {
  let open = 0;
  let changed = performance.now();
  const invoke = (request) => request.url().endsWith("/__zintrel/invoke");
  const count = (step) => (request) => {
    if (!invoke(request)) return;
    open += step;
    changed = performance.now();
  };
  page.on("request", count(1));
  page.on("requestfinished", count(-1));
  page.on("requestfailed", count(-1));
  return () => waitUntil(() => open === 0 && performance.now() - changed > 250, "the page's calls to end");
}

async function showPage(page, settled, key) {
  await page.locator(`.nav-entry[data-page="${key}"]`).click();
  await page.locator(`[data-page-body="${key}"]`).waitFor({ state: "attached" });
  if (LOADED[key]) await page.locator(LOADED[key]).first().waitFor();
  await settled();
}

// The account menu, the restore dialog and the cleanup confirmation, each open in turn; `check`
// runs while it is open.
async function eachOverlay(page, settled, check) {
  await page.locator(".account-button").click();
  await page.locator(".account-menu-panel").waitFor();
  await check("account menu");
  await page.keyboard.press("Escape");
  await page.locator(".restore-all").click();
  await page.locator(".modal-card").waitFor();
  await check("restore dialog");
  await page.locator(".modal-cancel").click();
  await showPage(page, settled, "manutenzione");
  await page.locator("[data-testid='cleanup-temp_cleanup'] .tool-primary-action").click();
  await page.locator(".cleanup-row").first().waitFor();
  await check("cleanup confirmation");
  await page.locator(".modal-cancel").click();
}

// Time spent in the checks themselves, reported with each test.
function stopwatch() {
  const spent = {};
  return {
    time: async (what, body) => {
      const start = performance.now();
      try {
        return await body();
      } finally {
        spent[what] = (spent[what] ?? 0) + (performance.now() - start);
      }
    },
    report: () => Object.entries(spent).map(([what, ms]) => `${what} ${Math.round(ms)} ms`).join(", "),
  };
}

for (const lang of ["en", "de", "it", "fr", "es", "pt"]) {
  const audited = lang === "en" || lang === "de";
  test(`${lang}: heads at their rank's type, nothing cut at 820 x 600${audited ? ", and no serious or heading finding at 820 x 600 and 1280 x 800" : ""}`, options, (t) =>
    withApp(async ({ page, host }) => {
      const temp = join(host.simRoot, "Users", "User", "AppData", "Local", "Temp");
      await mkdir(temp, { recursive: true });
      await writeFile(join(temp, "left-over.tmp"), "x".repeat(2048));
      await call(host, "apply_tweak", { id: "dark_mode" });
      const settled = callsSettled(page);
      const clock = stopwatch();
      await page.emulateMedia({ reducedMotion: "reduce" });
      await page.setViewportSize({ width: 820, height: 600 });
      await openMainPage(page, host, { "zintrel-lang": lang });
      await page.evaluate(() => document.fonts.ready.then(() => undefined));

      // Every fault of the run, so that one run shows them all.
      const faults = [];
      const audit = async (where) => {
        if (!audited) return;
        for (const fault of await clock.time("accessibility", () => accessibilityFaults(page))) faults.push(`${where}: ${fault}`);
      };
      const whole = async (where) => {
        for (const fault of await clock.time("layout", () => cutTexts(page, UNBOUNDED))) faults.push(`${where}: ${fault}`);
      };

      for (const key of PAGES) {
        await showPage(page, settled, key);
        const where = `${lang} at 820 x 600, ${key}`;
        await audit(where);
        await whole(where);
        const heads = await clock.time("layout", () => boxHeads(page));
        for (const head of heads.filter((head) => head.type !== TYPE_OF_RANK[head.rank])) {
          faults.push(`${where}: ${head.rank} head "${head.text}" is ${head.type}, not ${TYPE_OF_RANK[head.rank]}`);
        }
        if (lang === "en") {
          const ranks = Object.fromEntries(heads.map((head) => [head.text, head.rank]));
          for (const [text, rank] of Object.entries(RANKS[key] ?? {})) {
            if (ranks[text] !== rank) faults.push(`${where}: "${text}" heads as ${ranks[text] ?? "nothing"}, not as ${rank}`);
          }
        }
      }
      await eachOverlay(page, settled, async (overlay) => {
        await audit(`${lang} at 820 x 600, ${overlay}`);
        await whole(`${lang} at 820 x 600, ${overlay}`);
      });

      if (audited) {
        await page.setViewportSize({ width: 1280, height: 800 });
        for (const key of PAGES) {
          await showPage(page, settled, key);
          await audit(`${lang} at 1280 x 800, ${key}`);
        }
        await eachOverlay(page, settled, (overlay) => audit(`${lang} at 1280 x 800, ${overlay}`));
      }
      assert.deepEqual(faults, []);
      t.diagnostic(`checks: ${clock.report()}`);
    }));
}

// WCAG's contrast of two sRGB colours given as 0-255 triples.
function contrast(first, second) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((channel) => {
      const c = channel / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

const THEMES = ["violet", "teal_depths", "amber_dusk", "crimson_steel", "ocean_blue", "forest_emerald", "royal_gold",
  "slate_mono", "indigo_night", "coral_sunset", "rose_quartz", "cyber_lime", "copper_forge", "magenta_pulse"];

// The faint texts, by page: a text colour over a background, each either tokens or the first
// element a selector finds, drawn as it is over what lies behind it.
const FAINT_TEXTS = {
  performance: [
    ["muted text on the first surface", { text: "var(--text-muted)", back: "var(--surface-1)" }],
    ["muted text on the second surface", { text: "var(--text-muted)", back: "var(--surface-2)" }],
    ["the switch's off label on its card", { node: ".toggle-switch[data-checked='false'] .toggle-switch-label" }],
    ["the switch's off label on the second surface", { node: ".toggle-switch[data-checked='false'] .toggle-switch-label", back: "var(--surface-2)" }],
  ],
  profiles: [
    ["a preset's description", { node: ".preset-button small" }],
    ["a preset tweak's description", { node: ".preset-option small" }],
    ["a preset tweak's optional tag", { node: ".preset-tag[data-active='false']" }],
  ],
  health: [
    ["the repair panel's note", { node: ".repair-idle p" }],
    ["the repair panel's footer", { node: ".repair-footer p" }],
  ],
  manutenzione: [
    ["the duplicate finder's button", { node: ".finder-action[data-tint='sky']" }],
  ],
  hardware: [
    ["the chosen power profile's clock line", { node: "[data-power-picker] [aria-pressed='true'] div.mt-0\\.5" }],
    ["the chosen power profile's hint", { node: "[data-power-picker] [aria-pressed='true'] p" }],
  ],
};

test("every faint text keeps 4.5 : 1 over its background in each of the 14 themes", options, (t) =>
  withApp(async ({ page, host }) => {
    const settled = callsSettled(page);
    await page.emulateMedia({ reducedMotion: "reduce" });
    await openMainPage(page, host);
    const faults = [];
    const worst = new Map();
    let measured = 0;
    for (const [key, pairs] of Object.entries(FAINT_TEXTS)) {
      await showPage(page, settled, key);
      if (key === "hardware") await page.locator("[data-power-picker]").waitFor();
      for (const theme of THEMES) {
        await page.evaluate((code) => document.documentElement.setAttribute("data-theme", code), theme);
        const drawn = await drawnColours(page, pairs.map(([, pair]) => pair));
        pairs.forEach(([what], index) => {
          const { text, back } = drawn[index];
          const ratio = contrast(text, back);
          measured += 1;
          if (!(worst.get(what)?.ratio <= ratio)) worst.set(what, { ratio, theme });
          if (ratio < 4.5) faults.push(`${theme}: ${what}: ${ratio.toFixed(2)} : 1 (${text} on ${back})`);
        });
      }
    }
    for (const [what, { ratio, theme }] of worst) t.diagnostic(`${what}: at least ${ratio.toFixed(2)} : 1 (${theme})`);
    assert.equal(measured, 14 * Object.values(FAINT_TEXTS).flat().length);
    assert.deepEqual(faults, []);
  }));
