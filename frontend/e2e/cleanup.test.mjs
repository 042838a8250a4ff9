// The cleanup target cards with their confirmation, and the browser cleanup card, in Chromium
// against the real back end on a fresh simulated PC: files are laid in its temporary folder, its
// Recycle Bin refuses chosen paths, and its process table says which browsers run.
import assert from "node:assert/strict";
import { mkdir, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { assertClean, screenshot, setState, withApp } from "./harness.mjs";

const options = { timeout: 120_000 };

const userFolder = (host) => join(host.simRoot, "Users", "User");
const tempFolder = (host) => join(userFolder(host), "AppData", "Local", "Temp");
const updateCache = (host) => join(host.simRoot, "Windows", "SoftwareDistribution", "Download");

async function writeBytes(path, count) {
  await mkdir(join(path, ".."), { recursive: true });
  await writeFile(path, "x".repeat(count));
}

// Shows the maintenance page and records the cleanup runs the page sends.
async function maintenancePage(page, host) {
  const runs = [];
  await page.route("**/__zintrel/invoke", (route) => {
    const body = route.request().postDataJSON();
    if (body?.command?.startsWith("run_cleanup")) runs.push({ command: body.command, args: body.args });
    return route.continue();
  });
  await page.goto(host.url);
  await page.locator('.nav-entry[data-page="manutenzione"]').click();
  await page.locator('[data-page-body="manutenzione"]').waitFor();
  return runs;
}

async function openConfirmation(page, id) {
  await page.getByTestId(`cleanup-${id}`).getByRole("button", { name: "Clean up" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.waitFor();
  return dialog;
}

const toastText = (page, start) => page.locator(".toast-message", { hasText: start }).first().textContent();

test("one unticked entry of a long preview sends the others by name, none unticked the whole run", options, () =>
  withApp(async ({ page, host, problems }) => {
    await writeBytes(join(tempFolder(host), "big folder", "inner.bin"), 50_000);
    for (let i = 0; i < 599; i += 1) await writeBytes(join(tempFolder(host), `f${i}.tmp`), 1000 + i);
    const runs = await maintenancePage(page, host);

    let dialog = await openConfirmation(page, "temp_cleanup");
    const rows = dialog.locator(".cleanup-row");
    await rows.first().waitFor();
    assert.equal(await rows.count(), 500);
    assert.equal(await rows.first().locator(".cleanup-row-name").textContent(), "big folder\\");
    await dialog.getByText("Showing the 500 largest items; totals include everything.").waitFor();
    assert.match(await dialog.locator(".cleanup-summary").textContent(), /^500 items selected · /);
    await screenshot(page, "cleanup-confirm.png", { fullPage: false });

    const unticked = (await rows.nth(1).locator(".cleanup-row-name").textContent()).trim();
    await rows.nth(1).locator("input").uncheck();
    await dialog.getByRole("button", { name: "Clean selected" }).click();
    assert.match(await toastText(page, "499 items moved"), /^499 items moved to Recycle Bin, .* freed\.$/);
    assert.equal(runs.length, 1);
    assert.equal(runs[0].command, "run_cleanup_selected");
    assert.equal(runs[0].args.id, "temp_cleanup");
    assert.equal(runs[0].args.names.length, 499);
    assert.equal(runs[0].args.names[0], "big folder");
    assert.ok(!runs[0].args.names.includes(unticked));

    dialog = await openConfirmation(page, "temp_cleanup");
    await dialog.locator(".cleanup-row").first().waitFor();
    await dialog.getByRole("button", { name: "Move to Recycle Bin" }).click();
    await page.locator(".toast-message", { hasText: "101 items moved" }).waitFor();
    assert.deepEqual(runs[1], { command: "run_cleanup", args: { id: "temp_cleanup" } });
    assertClean(problems);
  }));

test("an empty folder cannot be confirmed; an unreadable one is emptied by the elevated instance", options, () =>
  withApp(async ({ page, host, problems }) => {
    await setState(host, "elevation", { processes_start_elevated: false, consent: "accept" });
    await rm(updateCache(host), { recursive: true, force: true });
    const runs = await maintenancePage(page, host);

    let dialog = await openConfirmation(page, "temp_cleanup");
    await dialog.getByText("Nothing to clean - the folder is already empty.").waitFor();
    assert.equal(await dialog.getByRole("button", { name: "Move to Recycle Bin" }).isDisabled(), true);
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });

    dialog = await openConfirmation(page, "winupdate_cache_cleanup");
    await dialog
      .getByText(
        "The contents can't be read without administrator rights; the authorized process will list and remove them.",
      )
      .waitFor();
    await dialog.getByRole("button", { name: "Move to Recycle Bin" }).click();
    assert.equal(await toastText(page, "items moved"), "0 items moved to Recycle Bin, 0 MB freed.");
    assert.deepEqual(runs, [{ command: "run_cleanup", args: { id: "winupdate_cache_cleanup" } }]);
    const log = await host.invoke("main", "list_audit_log");
    assert.deepEqual(
      log.value.map((entry) => `${entry.action} ${entry.target}`).slice(0, 2),
      ["cleanup winupdate_cache_cleanup", "restore-point system"],
    );
    assertClean(problems);
  }));

test("entries the Recycle Bin refuses are counted as in use", options, () =>
  withApp(async ({ page, host, problems }) => {
    for (const name of ["a.log", "b.log", "c.log"]) await writeBytes(join(tempFolder(host), name), 2048);
    await setState(host, "recycle-bin", {
      refuse: [join(tempFolder(host), "a.log"), join(tempFolder(host), "c.log")],
      moves: [],
    });
    await maintenancePage(page, host);
    const dialog = await openConfirmation(page, "temp_cleanup");
    await dialog.locator(".cleanup-row").first().waitFor();
    await dialog.getByRole("button", { name: "Move to Recycle Bin" }).click();
    assert.equal(await toastText(page, "items moved"), "1 items moved to Recycle Bin, 0.0 MB freed (2 in use, skipped).");
    assertClean(problems);
  }));

test("a running browser cannot be cleared; a closed one is emptied and its row zeroed", options, () =>
  withApp(async ({ page, host, problems }) => {
    await writeBytes(join(userFolder(host), "AppData", "Roaming", "Opera Software", "Opera Stable", "Cookies"), 4096);
    await setState(host, "system-info", {
      processors: { brand: "Simulated", logical: 8, physical_cores: 8, load_percent: 5 },
      memory: { total_bytes: 16 * 2 ** 30, available_bytes: 8 * 2 ** 30 },
      uptime_ms: 1000,
      processes: [{ id: 700, name: "opera.exe", working_set_bytes: 1 }],
    });
    await maintenancePage(page, host);
    const card = page.getByTestId("browser-cleanup");
    const opera = card.locator('[data-browser="opera"]');
    await opera.getByText("Close Opera to clear it.").waitFor();
    assert.equal(await opera.getByRole("button", { name: "Clear" }).isDisabled(), true);

    // The simulated user's Chrome profile holds 56 KiB of cache and a small cookie database.
    const chrome = card.locator('[data-browser="chrome"]');
    await chrome.getByText("Cache 0.1 MB · Cookies 0.0 MB").waitFor();
    await chrome.getByRole("button", { name: "Clear" }).click();
    assert.equal(await toastText(page, "Google Chrome"), "Google Chrome: 0.1 MB freed.");
    await chrome.getByText("Cache 0 MB · Cookies 0 MB").waitFor();
    await screenshot(page, "browser-cleanup.png");
    assertClean(problems);
  }));
