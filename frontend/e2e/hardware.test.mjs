// The hardware page's driver cards in Chromium against the real back end on a fresh simulated
// PC: the audit with its progress, the stored audit, the vendor pages and Windows Update.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, withApp } from "./harness.mjs";

const options = { timeout: 150_000 };
const CACHE_KEY = "zintrel-driver-audit";

async function openHardware(page) {
  await page.locator(".nav-entry[data-page=\"hardware\"]").click();
  await page.locator("[data-card=\"driver-updates\"]").waitFor();
}

async function openApp(page, host, stored) {
  await page.goto(host.url);
  if (stored !== undefined) {
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [CACHE_KEY, stored]);
    await page.reload();
  }
  await page.locator("h1").waitFor();
  await openHardware(page);
}

test("the driver audit runs with its progress and is used again only in the right shape", options, () =>
  withApp(async ({ page, host, problems }) => {
    // A stored value that parses but is no audit: the card starts as if nothing were stored.
    const malformed = JSON.stringify({ audit: { entries: "many" }, at: "2025-03-07T18:04:11.512Z" });
    await openApp(page, host, malformed);
    const card = page.locator("[data-card=\"driver-updates\"]");
    const body = card.locator("[data-driver-audit]");
    await card.getByRole("button", { name: "Rescan" }).waitFor();
    assert.equal(await body.count(), 0);

    // Record every progress text the card shows until the audit is in.
    await page.evaluate(() => {
      window.__progress = [];
      const root = document.querySelector("[data-card=\"driver-updates\"]");
      new MutationObserver(() => {
        const bar = root.querySelector("[data-driver-progress]");
        if (bar) window.__progress.push(bar.textContent);
      }).observe(root, { subtree: true, childList: true, characterData: true });
    });
    await card.getByRole("button", { name: "Rescan" }).click();
    await body.waitFor({ timeout: 60_000 });
    const seen = await page.evaluate(() => window.__progress);
    // Events can come faster than frames, so which classes got painted varies with the load;
    // what must show is a class name with its place in the count.
    assert.ok(seen.some((line) => /^Reading class [A-Za-z]+\d+\/\d+ · \d+%$/.test(line)), seen.join(" | "));
    assert.ok(seen.some((line) => /\d+\/\d+ · \d+%$/.test(line)), seen.join(" | "));

    await body.getByText(/drivers examined across \d+ categories/).waitFor();
    await body.getByText("NVIDIA GeForce RTX 3070").waitFor();
    const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), CACHE_KEY);
    assert.match(stored.at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.ok(stored.audit.entries.length > 0);

    // Leaving and coming back shows the same audit without a new scan; so does a restart.
    await page.locator(".nav-entry[data-page=\"overview\"]").click();
    await openHardware(page);
    await body.getByText("NVIDIA GeForce RTX 3070").waitFor();
    await page.reload();
    await page.locator("h1").waitFor();
    await openHardware(page);
    await body.getByText("NVIDIA GeForce RTX 3070").waitFor();

    await screenshot(page, "hardware-drivers.png");

    // The same stored audit with one field of the wrong kind is not used.
    stored.audit.entries[0].age_days = "old";
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [CACHE_KEY, JSON.stringify(stored)]);
    await page.reload();
    await page.locator("h1").waitFor();
    await openHardware(page);
    await card.getByRole("button", { name: "Rescan" }).waitFor();
    assert.equal(await body.count(), 0);

    assert.deepEqual(problems.errors, []);
  }));

test("the chosen drivers' download pages open through the opener, each once", options, () =>
  withApp(async ({ page, host, problems }) => {
    await openApp(page, host);
    const card = page.locator("[data-card=\"driver-pages\"]");
    await card.getByRole("button", { name: "Scan drivers" }).click();
    const rows = card.locator("[data-booster-row]");
    await rows.first().waitFor({ timeout: 60_000 });

    const audit = await host.invoke("main", "driver_audit");
    assert.equal(audit.ok, true, JSON.stringify(audit.value));
    const actionable = audit.value.entries.filter(
      (entry) => entry.vendor_url !== null && entry.tier !== "current",
    );
    const pages = [...new Set(actionable.map((entry) => entry.vendor_url))];
    assert.ok(pages.length >= 2, "the simulated PC should have several ageing vendor drivers");
    assert.equal(await rows.count(), actionable.length);

    await card.getByRole("button", { name: "Select all" }).click();
    await card.getByRole("button", { name: `Open download pages (${pages.length})` }).click();
    await page.getByText(`${pages.length} pages opened`).waitFor();
    const log = await host.log();
    assert.deepEqual(log.opened_urls, pages);
    assert.ok(log.opened_urls.length <= 10);
    assert.ok(log.opened_urls.every((url) => url.startsWith("https://")));

    assert.deepEqual(problems.errors, []);
  }));

test("Windows Update offers the driver update, installs it and asks for the restart", options, () =>
  withApp(async ({ page, host, problems }) => {
    await openApp(page, host);
    const card = page.locator("[data-card=\"driver-updates\"]");
    await card.getByRole("button", { name: "Rescan" }).click();
    const section = card.locator("[data-windows-update]");
    await section.waitFor({ timeout: 60_000 });
    assert.equal(await card.locator("[data-reboot-notice]").count(), 0);

    await section.getByRole("button", { name: "Check Windows Update" }).click();
    const offered = section.getByRole("checkbox", { name: /NVIDIA - Display - 31\.0\.15\.5222 \(700 MB\)/ });
    await offered.waitFor({ timeout: 60_000 });
    assert.equal(await offered.isChecked(), true);

    await section.getByRole("button", { name: "Download and install (1)" }).click();
    await section.getByText("Installed 1, failed 0.").waitFor({ timeout: 60_000 });
    await card.locator("[data-reboot-notice]").getByText("Windows is asking for a restart").waitFor();
    assert.equal(await section.getByRole("checkbox").count(), 0);

    // "Later" hides the notice until the next check still finds the restart pending.
    await card.getByRole("button", { name: "Later" }).click();
    assert.equal(await card.locator("[data-reboot-notice]").count(), 0);
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await card.locator("[data-reboot-notice]").waitFor();

    // Searching again: the installed update is no longer offered.
    await section.getByRole("button", { name: "Check Windows Update" }).click();
    await section.getByText(/Windows Update has nothing newer to offer/).waitFor({ timeout: 60_000 });

    assert.deepEqual(problems.errors, []);
  }));

test("driver rows show their whole second line at the narrow window widths in every language", options, () =>
  withApp(async ({ page, host }) => {
    await openApp(page, host);
    const card = page.locator("[data-card=\"driver-updates\"]");
    await card.getByRole("button", { name: "Rescan" }).click();
    await card.locator("[data-driver-audit]").waitFor({ timeout: 60_000 });
    for (const width of [820, 900]) {
      await page.setViewportSize({ width, height: 720 });
      for (const lang of ["de", "fr", "pt", "es", "it", "en"]) {
        await page.evaluate((code) => localStorage.setItem("zintrel-lang", code), lang);
        await page.reload();
        await page.locator("h1").waitFor();
        await openHardware(page);
        const lines = card.locator("[data-driver-row] > div:first-child > div:last-child");
        await lines.first().waitFor();
        // Widths are measured in the program's own face, which swaps in when it has loaded.
        await page.evaluate(() => document.fonts.ready.then(() => undefined));
        // A line that is cut shows less than it holds, and nothing else tells the rest.
        const cut = await lines.evaluateAll((nodes) =>
          nodes
            .filter((node) => node.scrollWidth > node.clientWidth + 1 && node.title !== node.textContent)
            .map((node) => node.textContent),
        );
        assert.deepEqual(cut, [], `${lang} at ${width} px`);
      }
    }
    await screenshot(page, "hardware-drivers-narrow.png");
  }));
