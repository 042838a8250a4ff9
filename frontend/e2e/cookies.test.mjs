// The cookie cleaner and the application caches in Chromium against the real back end, on a
// fresh simulated PC whose browser profiles hold real cookie databases and whose user folders
// hold a few programs' caches.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { assertClean, call, recordToasts, screenshot, toastsShown, withApp } from "./harness.mjs";

const options = { timeout: 120_000 };
const run = promisify(execFile);

const local = (host) => join(host.simRoot, "Users", "User", "AppData", "Local");
const chromeCookies = (host) => join(local(host), "Google", "Chrome", "User Data", "Default", "Network", "Cookies");

async function maintenancePage(page, host) {
  await page.goto(host.url);
  await page.locator('.nav-entry[data-page="manutenzione"]').click();
  await page.locator('[data-page-body="manutenzione"]').waitFor();
}

const toasts = (page) => page.locator(".toast-message").allTextContents();

test("cookie hosts are text; a clean and its undo move the counts; restore defaults brings the built-in list back", options, () =>
  withApp(async ({ page, host, context, problems }) => {
    await recordToasts(context);
    // Seven cookies of a host named like markup, the largest group of the database.
    const rows = Array.from({ length: 7 }, (_, i) => `INSERT INTO cookies VALUES('<b>x</b>','m${i}','v');`).join("");
    await run("sqlite3", [chromeCookies(host), rows]);
    await call(host, "set_cookie_whitelist", { entries: [] });
    await maintenancePage(page, host);

    const panel = page.getByTestId("cookie-cleaner");
    await panel.getByRole("button", { name: "Sites to stay signed in to" }).click();
    assert.equal(await panel.locator(".cookie-chip").count(), 0);
    await panel.getByRole("button", { name: "Scan cookies" }).click();
    const chrome = panel.locator('[data-browser="chrome"]');
    await chrome.getByText("22 to remove, 0 sign-in cookies kept").waitFor();
    assert.equal(
      await chrome.getByTestId("cookie-sites").textContent(),
      "Most cookies come from <b>x</b>, doubleclick.net, google.com, ads.tracker.example, news.example.org",
    );
    assert.equal(await panel.locator("b").count(), 0, "a host is never markup");

    await panel.getByRole("button", { name: "Restore defaults" }).click();
    await chrome.getByText("18 to remove, 4 sign-in cookies kept").waitFor();
    assert.equal(await panel.locator(".cookie-chip").count(), 38);
    assert.deepEqual(await call(host, "cookie_whitelist"), await panel.locator(".cookie-chip").evaluateAll((chips) =>
      chips.map((chip) => chip.firstChild.textContent)));

    await chrome.getByRole("button", { name: "Clean", exact: true }).click();
    await chrome.getByText("0 to remove, 4 sign-in cookies kept").waitFor();
    await chrome.getByRole("button", { name: "Undo last clean" }).click();
    await chrome.getByText("18 to remove, 4 sign-in cookies kept").waitFor();
    // Recorded: the clean's toast may have timed out during the undo and its rescan.
    assert.deepEqual(await toastsShown(page), [
      ["success", "18 cookies removed, 4 sign-ins kept."],
      ["success", "Google Chrome: cookies restored from the last backup."],
    ]);
    await screenshot(page, "cookie-cleaner.png");
    assertClean(problems);
  }));

test("the cache counter runs while the scan's reply is held back; refused files are reported after the freed size", options, () =>
  withApp(async ({ page, host, problems }) => {
    let release;
    const released = new Promise((resolve) => (release = resolve));
    let held = false;
    await page.route("**/__zintrel/invoke", async (route) => {
      if (held || route.request().postDataJSON()?.command !== "scan_app_caches") return route.continue();
      held = true;
      const response = await route.fetch();
      await released;
      await route.fulfill({ response });
    });
    await maintenancePage(page, host);
    const panel = page.getByTestId("app-caches");
    await panel.getByRole("button", { name: "Scan caches" }).click();
    const counter = panel.getByTestId("app-cache-counter");
    await panel.getByText("13 / 13").waitFor();
    release();
    await counter.waitFor({ state: "detached" });
    const names = () => panel.locator(".app-cache-name").allTextContents();
    assert.deepEqual(await names(), [
      "DirectX shader cache",
      "NVIDIA shader cache",
      "Steam web cache",
      "Discord cache",
      "npm package cache",
      "Application crash dumps",
    ]);

    const d3d = join(local(host), "D3DSCache", "6b2f");
    await host.script({
      refuse_removals: [join(d3d, "shader.idx"), join(d3d, "shader.val"), join(local(host), "NVIDIA", "DXCache", "cache_0.bin")],
    });
    await panel.getByRole("button", { name: "Clean selected" }).click();
    await page.locator(".toast-message", { hasText: "left alone" }).waitFor();
    assert.deepEqual(await toasts(page), ["0.7 MB freed.", "3 files were in use and were left alone."]);
    await panel.getByRole("button", { name: "Scan caches" }).and(page.locator(":enabled")).waitFor();
    assert.deepEqual(await names(), ["DirectX shader cache", "NVIDIA shader cache"]);
    await screenshot(page, "app-caches.png");
    // The error-kind toast is the only error the page reports.
    assert.deepEqual(problems.errors, ["Error: 3 files were in use and were left alone."]);
    assert.deepEqual(problems.violations, []);
    assert.deepEqual(problems.failedRequests, []);
  }));
