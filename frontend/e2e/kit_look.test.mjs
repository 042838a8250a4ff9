// The kit's common look, in Chromium against the real back end on a fresh simulated PC: one
// check box and one panel title on every page, nothing cut or broken at the smallest window in
// long languages, the measuring overlay, the focus after signing in, the disabled controls and
// the duplicate finder's single rule.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { call, openMainPage, screenshot, waitUntil, withApp } from "./harness.mjs";

const options = { timeout: 180_000 };

const PAGES = ["overview", "profiles", "ledger", "scan", "health", "hardware",
  "performance", "gaming", "privacy", "ui", "startup", "manutenzione"];

async function showPage(page, key) {
  await page.locator(`.nav-entry[data-page="${key}"]`).click();
  await page.locator(`[data-page-body="${key}"]`).waitFor({ state: "attached" });
}

// Every check box now in the page, with what draws it and where it stands.
const checkBoxes = (page) =>
  page.locator('input[type="checkbox"]').evaluateAll((boxes) =>
    boxes.map((box) => ({
      // The row's class and the panels around it.
      place: [box.closest("label")?.className ?? "", ...(function* names(node) {
        for (let at = node.parentElement; at; at = at.parentElement) {
          if (at.dataset.testid) yield at.dataset.testid;
          if (at.dataset.card) yield at.dataset.card;
        }
      })(box)].join(" "),
      appearance: getComputedStyle(box).appearance,
      width: box.getBoundingClientRect().width,
      fill: box.checked ? getComputedStyle(box).backgroundColor : null,
    })),
  );

const accentColour = (page) =>
  page.evaluate(() => {
    const probe = document.createElement("span");
    probe.style.color = "var(--accent)";
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  });

test("no page draws the browser's own check box: every one is the kit's accent box", options, () =>
  withApp(async ({ page, host, service }) => {
    const user = join(host.simRoot, "Users", "User");
    const copies = join(user, "Copies");
    await mkdir(copies, { recursive: true });
    for (const name of ["a.bin", "b.bin"]) await writeFile(join(copies, name), Buffer.alloc(4096, 7));
    const temp = join(user, "AppData", "Local", "Temp");
    await mkdir(temp, { recursive: true });
    await writeFile(join(temp, "left-over.tmp"), "x".repeat(2048));
    service.reply("POST", "/api/auth/login", { body: { token: "tok" } });

    await openMainPage(page, host);
    const accent = await accentColour(page);
    const seen = [];
    const collect = async () => seen.push(...(await checkBoxes(page)));
    for (const key of PAGES) {
      await showPage(page, key);
      await page.waitForTimeout(300);
      await collect();
    }

    await showPage(page, "scan");
    const scan = page.getByTestId("scan-panel");
    await scan.getByRole("button", { name: "SCAN" }).click();
    await scan.locator(".scan-finding").first().waitFor({ timeout: 30_000 });
    await collect();

    await showPage(page, "manutenzione");
    const caches = page.getByTestId("app-caches");
    await caches.getByRole("button", { name: "Scan caches" }).click();
    await caches.locator(".app-cache-name").first().waitFor({ timeout: 30_000 });
    await host.script({ open_dialog: [copies] });
    const finder = page.getByTestId("duplicate-finder");
    await finder.getByRole("button", { name: "Choose folder" }).click();
    await finder.getByTestId("file-row").first().waitFor();
    await collect();
    await page.getByTestId("cleanup-temp_cleanup").getByRole("button", { name: "Clean up" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.locator(".cleanup-row").first().waitFor();
    await collect();
    await dialog.getByRole("button", { name: "Cancel" }).click();

    await page.getByRole("button", { name: "Account", exact: true }).click();
    await page.getByLabel("Keep me signed in").waitFor();
    await collect();

    const places = new Set(seen.map((box) => box.place));
    for (const place of ["preset-option", "scan-finding", "app-caches", "duplicate-finder", "cleanup-row", "account-keep"]) {
      assert.ok([...places].some((name) => name?.includes(place)), `a check box of ${place} among ${[...places].join(", ")}`);
    }
    const native = seen.filter((box) => box.appearance !== "none" || box.width !== 16);
    assert.deepEqual(native, []);
    const ticked = seen.filter((box) => box.fill !== null);
    assert.ok(ticked.length > 0);
    for (const box of ticked) assert.equal(box.fill, accent, box.place);
  }));

test("every panel title has the panel header's type, and a panel head shows an icon only where it has one", options, () =>
  withApp(async ({ page, host }) => {
    await openMainPage(page, host);
    const titles = [];
    for (const key of PAGES) {
      await showPage(page, key);
      await page.waitForTimeout(300);
      titles.push(
        ...(await page.locator(".panel-title").evaluateAll((nodes) =>
          nodes.map((node) => {
            const style = getComputedStyle(node);
            return [node.textContent, style.fontSize, style.fontWeight, style.letterSpacing, style.marginTop, style.marginBottom];
          }),
        )),
      );
    }
    const named = titles.map(([text]) => text);
    for (const title of ["Game Sessions", "Turbo Boost", "Zero-Trace Cleaner", "Password breach check", "Gaming overlay"]) {
      assert.ok(named.includes(title), `${title} among ${named.join(", ")}`);
    }
    for (const [text, ...type] of titles) assert.deepEqual(type, ["15px", "650", "-0.225px", "0px", "0px"], text);

    await showPage(page, "gaming");
    assert.equal(await page.getByTestId("game-sessions").locator(".tool-header-icon").count(), 0);
  }));

// A text node's lines, counted by the tops of its boxes.
const lineCount = (locator) =>
  locator.evaluateAll((nodes) =>
    nodes.map((node) => {
      const range = document.createRange();
      range.selectNodeContents(node);
      return [node.textContent, new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size];
    }),
  );

// Texts wider than their box, unless they are cut with an ellipsis and show themselves whole as
// their tooltip.
const cutWithoutTooltip = (locator) =>
  locator.evaluateAll((nodes) =>
    nodes
      .filter((node) => node.scrollWidth > node.clientWidth)
      .filter((node) => getComputedStyle(node).textOverflow !== "ellipsis" || node.title !== node.textContent)
      .map((node) => `${node.textContent} (${node.clientWidth} of ${node.scrollWidth} px)`),
  );

async function assertOneLine(locator, what) {
  const lines = await lineCount(locator);
  assert.ok(lines.length > 0, `${what}: nothing found`);
  assert.deepEqual(lines.filter(([, count]) => count !== 1), [], what);
  assert.deepEqual(await cutWithoutTooltip(locator), [], what);
}

for (const lang of ["de", "it"]) {
  test(`at 820 x 600 in ${lang} nothing is cut or broken, and every sidebar entry is reachable`, options, () =>
    withApp(async ({ page, host }) => {
      await call(host, "apply_tweak", { id: "dark_mode" });
      await page.setViewportSize({ width: 820, height: 600 });
      await openMainPage(page, host, { "zintrel-lang": lang });
      await page.evaluate(() => document.fonts.ready.then(() => undefined));

      await showPage(page, "health");
      const health = page.getByTestId("health-panel");
      await health.locator("button.tool-primary-action").click();
      await health.locator(".health-category").first().waitFor({ timeout: 30_000 });
      await assertOneLine(health.locator(".health-category-name"), `${lang}: health categories`);
      await assertOneLine(health.locator(".health-more"), `${lang}: the categories' buttons`);
      await assertOneLine(health.locator(".health-baseline-run"), `${lang}: the baseline button`);
      if (lang === "de") await screenshot(page, "narrow-de-health.png", { fullPage: false });

      await showPage(page, "hardware");
      await page.locator("[data-metric-value]").first().waitFor({ timeout: 30_000 });
      await assertOneLine(page.locator("[data-metric-label]"), `${lang}: the GPU readings' labels`);
      await assertOneLine(page.locator("[data-metric-value]"), `${lang}: the GPU readings' values`);
      const drivers = page.locator('[data-card="driver-updates"]');
      await drivers.getByRole("button", { name: /./ }).first().click();
      await drivers.locator("[data-driver-audit]").waitFor({ timeout: 60_000 });
      await assertOneLine(drivers.locator("[data-driver-date]"), `${lang}: the drivers' dates`);

      for (const width of [820, 1000]) {
        await page.setViewportSize({ width, height: 600 });
        await showPage(page, "scan");
        const target = page.locator(".dash-history-target", { hasText: "dark_mode" });
        await target.waitFor();
        assert.deepEqual(await cutWithoutTooltip(page.locator(".dash-history-target")), [], `${lang} at ${width} px: the recent actions`);
        assert.deepEqual(await cutWithoutTooltip(page.locator(".dash-history-action, .dash-history-time")), [], `${lang} at ${width} px`);
      }
      await page.setViewportSize({ width: 820, height: 600 });

      // The tip widget open, every sidebar entry still comes into view in the navigation's scroll.
      await page.locator(".tip-row").click();
      await page.waitForTimeout(400);
      await assertOneLine(page.locator(".tip-cta"), `${lang}: the tip button`);
      const entries = await page.locator(".nav-entry").count();
      for (let index = 0; index < entries; index += 1) {
        const entry = page.locator(".nav-entry").nth(index);
        await entry.evaluate((node) => node.scrollIntoView({ block: "nearest" }));
        const reachable = await entry.evaluate((node) => {
          const box = node.getBoundingClientRect();
          const nav = node.closest(".sidebar-nav").getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          return box.top >= nav.top - 0.5 && box.bottom <= nav.bottom + 0.5 && node.contains(hit);
        });
        assert.equal(reachable, true, `${lang}: sidebar entry ${index}`);
      }
      assert.ok(entries >= 12);
    }));
}

test("while the baseline runs only the overlay's text reads on the two apply buttons", options, () =>
  withApp(async ({ page, host }) => {
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route("**/__zintrel/invoke", async (route) => {
      if (route.request().postDataJSON()?.command !== "run_baseline") return route.fallback();
      await held;
      return route.fallback();
    });
    await page.goto(host.url);
    await showPage(page, "scan");
    const panel = page.locator("#scan-results [data-testid='scan-panel']");
    await panel.getByRole("button", { name: "SCAN" }).click();
    await panel.and(page.locator('[data-phase="results"]')).waitFor({ timeout: 30_000 });
    await panel.getByRole("button", { name: "Apply the 4 recommended" }).click();
    const overlays = panel.locator(".scan-measuring");
    await waitUntil(async () => (await overlays.count()) === 2, "the measuring overlays");
    // What a reader sees of each button: the texts that are drawn.
    const shown = await panel.locator(".scan-fix-primary, .scan-fix-selected").evaluateAll((buttons) =>
      buttons.map((button) =>
        [...button.querySelectorAll("span")]
          .filter((span) => span.childElementCount === 0 && span.textContent !== "")
          .filter((span) => getComputedStyle(span).visibility === "visible")
          .map((span) => span.textContent),
      ),
    );
    assert.deepEqual(shown, [["measuring…"], ["measuring…"]]);
    await screenshot(page, "scan-measuring.png", { fullPage: false });
    release();
    await panel.and(page.locator('[data-phase="done"]')).waitFor({ timeout: 60_000 });
  }));

test("after signing in from the keyboard the focus stays in the menu, so Escape closes it", options, () =>
  withApp(async ({ page, host, service }) => {
    service.reply("POST", "/api/auth/login", { body: { token: "tok-keys" } });
    service.reply("GET", "/api/account", { body: { email: "kim@example.test", emailVerified: true } });
    await openMainPage(page, host);
    const button = page.getByRole("button", { name: "Account", exact: true });
    await button.click();
    await page.getByPlaceholder("Email").fill("kim@example.test");
    await page.getByPlaceholder("Password").fill("secret words");
    await page.getByPlaceholder("Password").press("Enter");
    await page.getByText("kim@example.test").waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.closest(".account-menu") !== null), true);
    await page.keyboard.press("Escape");
    assert.equal(await button.getAttribute("aria-expanded"), "false");
    assert.equal(await button.evaluate((node) => node === document.activeElement), true);
  }));

test("the disabled profile selectors and cleanup confirmation lose their fill; the duplicate finder draws one rule", options, () =>
  withApp(async ({ page, host }) => {
    const copies = join(host.simRoot, "Users", "User", "Copies");
    await mkdir(copies, { recursive: true });
    for (const name of ["a.bin", "b.bin"]) await writeFile(join(copies, name), Buffer.alloc(4096, 7));
    await openMainPage(page, host);

    // With no saved profile both selectors are disabled.
    await showPage(page, "profiles");
    const selectors = page.locator(".profile-tools-select select");
    assert.equal(await selectors.count(), 2);
    const looks = await selectors.evaluateAll((nodes) =>
      nodes.map((node) => [node.disabled, getComputedStyle(node).backgroundColor, getComputedStyle(node).color]),
    );
    const muted = await page.evaluate(() => {
      const probe = document.createElement("span");
      probe.style.color = "var(--text-muted)";
      document.body.append(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    });
    for (const look of looks) assert.deepEqual(look, [true, "rgba(0, 0, 0, 0)", muted]);

    // The temporary folder of a fresh PC is empty: the confirmation cannot be given.
    await showPage(page, "manutenzione");
    await page.getByTestId("cleanup-temp_cleanup").getByRole("button", { name: "Clean up" }).click();
    const confirm = page.getByRole("dialog").getByRole("button", { name: "Move to Recycle Bin" });
    await page.getByRole("dialog").getByText("Nothing to clean - the folder is already empty.").waitFor();
    assert.equal(await confirm.isDisabled(), true);
    const confirmLook = await confirm.evaluate((node) => [getComputedStyle(node).color, getComputedStyle(node).opacity]);
    assert.deepEqual(confirmLook, [muted, "1"]);
    await page.getByRole("dialog").getByRole("button", { name: "Cancel" }).click();

    await host.script({ open_dialog: [copies] });
    const finder = page.getByTestId("duplicate-finder");
    await finder.getByRole("button", { name: "Choose folder" }).click();
    await finder.getByTestId("file-row").first().waitFor();
    // Rules drawn across the panel, from the header down to the first group.
    const rules = await finder.evaluate((panel) =>
      [...panel.querySelectorAll("*")]
        .filter((node) => !node.closest(".finder-group"))
        .flatMap((node) => {
          const style = getComputedStyle(node);
          return [
            style.borderTopStyle !== "none" && parseFloat(style.borderTopWidth) > 0 ? `${node.className} top` : [],
            style.borderBottomStyle !== "none" && parseFloat(style.borderBottomWidth) > 0 ? `${node.className} bottom` : [],
          ].flat();
        })
        .filter((rule) => !rule.startsWith("finder-action") && !rule.startsWith("finder-move") && !rule.startsWith("tool-header-icon")),
    );
    assert.deepEqual(rules, ["tool-header bottom"]);
    await screenshot(page, "duplicate-finder-results.png", { fullPage: false });
  }));
