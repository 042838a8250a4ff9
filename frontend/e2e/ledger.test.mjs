// The change history page in Chromium against the real back end on a fresh simulated PC: the
// ledger with its days, filter, revert and clear; crash reports written by a faulting program;
// the drift watch's logon task and the banner after a simulated Windows update.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { appendFile, mkdir, readFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { call, hiveKeyFile, hostBinary, replaceFile, screenshot, withApp } from "./harness.mjs";

// The faulting test program is built beside the browser test host.
const faultProgram = join(dirname(hostBinary), "crash_fault_program");

const options = { timeout: 120_000 };

// The data folder: the simulated user's roaming folder, which every writer and reader names.
async function dataFolder(appData) {
  const folder = join(appData, "com.oskel.zintrel-app");
  await mkdir(folder, { recursive: true });
  return folder;
}

async function openLedger(page, host) {
  await page.goto(host.url);
  await page.locator("h1").waitFor();
  await page.locator('.nav-entry[data-page="ledger"]').click();
  const ledger = page.locator('[data-card="change-ledger"]');
  await ledger.and(page.locator('[aria-busy="false"]')).waitFor();
  return ledger;
}

const toast = (page, text) => page.locator(".toast-message", { hasText: text }).first().waitFor();

test("the ledger groups by day, filters failures, reverts a tweak from its row and clears", options, () =>
  withApp(async ({ page, host, problems, appData }) => {
    const folder = await dataFolder(appData);
    // Two older entries as the back end writes them, then a real application of a tweak.
    const threeDaysAgo = new Date();
    threeDaysAgo.setDate(threeDaysAgo.getDate() - 3);
    threeDaysAgo.setHours(12, 0, 0, 0);
    const older = Math.floor(threeDaysAgo.getTime() / 1000);
    await appendFile(
      join(folder, "audit-log.jsonl"),
      [
        { ts: older, action: "cleanup", target: "temp", elevated: false, success: true },
        { ts: older + 60, action: "tweak-applied", target: "show_hidden_files", elevated: false, success: false, detail: "Access is denied." },
      ].map((entry) => `${JSON.stringify(entry)}\n`).join(""),
    );
    assert.equal(await call(host, "apply_tweak", { id: "dark_mode" }), null);

    const ledger = await openLedger(page, host);
    const rows = ledger.locator("[data-ledger-row]");
    const targets = () => ledger.locator("[data-ledger-target]").allTextContents();
    const headings = () => ledger.locator("[data-ledger-day] > h3").allTextContents();
    // Tweaks are named, and their revert buttons offered, from the shell's tweak list, which
    // may come after the ledger.
    await ledger.locator("[data-ledger-target]").filter({ hasText: /^Dark mode$/ }).waitFor();
    assert.deepEqual(await targets(), ["Dark mode", "Show hidden files", "temp"]);
    const logged = await call(host, "list_audit_log");
    const heading = (ts) =>
      new Date(ts * 1000).toLocaleDateString("en", { weekday: "short", day: "numeric", month: "long", year: "numeric" });
    assert.deepEqual(await headings(), [heading(logged[0].ts), heading(older)]);
    assert.deepEqual(await rows.locator("[data-ledger-action]").allTextContents(), ["Tweak applied", "Tweak applied", "Cleanup"]);

    await screenshot(page, "ledger-page.png");

    const filter = ledger.locator("button[aria-pressed]");
    assert.equal(await filter.textContent(), "× failed 1");
    await filter.click();
    await ledger.locator('button[aria-pressed="true"]').waitFor();
    assert.deepEqual(await targets(), ["Show hidden files"]);
    assert.deepEqual(await headings(), [heading(older)]);
    assert.equal(await ledger.getByText("Access is denied.").count(), 1);
    await filter.click();
    await ledger.locator('button[aria-pressed="false"]').waitFor();

    // Only the successful application of the applied tweak can be undone.
    const revert = ledger.getByRole("button", { name: /^Revert · / });
    assert.deepEqual(await revert.evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label"))), ["Revert · Dark mode"]);
    await revert.click();
    await toast(page, '"Dark mode" restored to its original value.');
    await ledger.locator("[data-ledger-action]", { hasText: "Tweak reverted" }).waitFor();
    assert.deepEqual(await targets(), ["Dark mode", "Dark mode", "Show hidden files", "temp"]);
    assert.equal(await revert.count(), 0);
    const tweaks = await call(host, "list_tweaks");
    assert.equal(tweaks.find((tweak) => tweak.id === "dark_mode").applied, false);

    await ledger.getByRole("button", { name: "Clear history" }).click();
    await toast(page, "History cleared.");
    await ledger.getByText("No changes recorded yet.", { exact: false }).waitFor();
    assert.deepEqual(await call(host, "list_audit_log"), []);
    assert.deepEqual(problems.errors, []);
  }));

function runFault(folder, kind) {
  return new Promise((done, fail) => {
    execFile(
      faultProgram,
      [folder, kind],
      { env: { ...process.env, USERPROFILE: "C:\\Users\\Ann", USERNAME: "Ann" }, timeout: 20_000 },
      (error) => (error?.code === 101 ? done() : fail(error ?? new Error(`${kind} did not fault`))),
    );
  });
}

test("crash reports of a faulting program show redacted, copy as one text and clear", options, () =>
  withApp(async ({ page, host, context, problems, appData }) => {
    const folder = await dataFolder(appData);
    await runFault(folder, "panic");
    await runFault(folder, "thread-panic");

    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: host.origin });
    await openLedger(page, host);
    const card = page.locator('[data-card="crash-reports"]');
    await card.waitFor();
    assert.deepEqual(await card.locator("[data-crash-message]").allTextContents(), [
      "boom on a worker",
      "could not open %USERPROFILE%\\game.cfg for <user>",
    ]);
    assert.doesNotMatch(await card.textContent(), /Ann/);
    assert.deepEqual(await card.locator("[data-crash-process]").allTextContents(), ["main window", "main window"]);

    await card.getByRole("button", { name: "Copy report" }).click();
    await toast(page, "Report copied to the clipboard.");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const logged = (await readFile(join(folder, "crash-log.jsonl"), "utf8")).trim().split("\n").map((line) => JSON.parse(line));
    const expected = logged
      .reverse()
      .map((r) => `[${new Date(r.ts * 1000).toISOString()}] v${r.version} (app)\n${r.message}\nat ${r.location} on thread ${r.thread}`)
      .join("\n\n");
    assert.equal(copied, expected);
    const lines = copied.split("\n");
    assert.equal(lines.length, 7);
    assert.equal(lines[3], "");
    assert.match(lines[2], /^at tests\/crash\/crash_fault_program\.cpp:\d+ on thread watcher$/);

    await card.getByRole("button", { name: "Clear", exact: true }).click();
    await toast(page, "Reports cleared.");
    await card.waitFor({ state: "detached" });
    assert.deepEqual(await call(host, "list_crash_reports"), []);
    assert.deepEqual(problems.errors, []);
  }));

// Sets a REG_DWORD in the simulated PC's file of the key's top-level key, replacing the file
// whole as its own writer does. The key must exist.
async function setDword(simRoot, hive, path, name, value) {
  const [top, ...below] = path.split("\\");
  const file = hiveKeyFile(simRoot, hive, top);
  const root = JSON.parse(await readFile(file, "utf8"));
  let key = root;
  for (const part of below) {
    key = key.subkeys.find((sub) => sub.name.toLowerCase() === part.toLowerCase());
    assert.ok(key, `${hive}\\${path}`);
  }
  const data = Buffer.alloc(4);
  data.writeUInt32LE(value);
  key.values = key.values.filter((entry) => entry.name.toLowerCase() !== name.toLowerCase());
  key.values.push({ name, type: 4, data: data.toString("hex") });
  await replaceFile(file, root);
}

async function driftTask(simRoot) {
  const state = JSON.parse(await readFile(join(simRoot, "state", "scheduled-tasks.json"), "utf8"));
  return state.tasks.find((task) => task.path === "\\Zintrel Update drift watch");
}

test("the drift watch switches its logon task, the banner re-applies what an update reverted", options, () =>
  withApp(async ({ page, host, problems, simRoot }) => {
    assert.equal(await call(host, "apply_tweak", { id: "dark_mode" }), null);
    const before = await call(host, "check_update_drift");
    assert.deepEqual(before.reverted, []);
    const [build, revision] = before.currentPatch.split(".");
    // The update puts the light theme back and raises the revision.
    await setDword(simRoot, "hkcu", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", "AppsUseLightTheme", 1);
    await setDword(simRoot, "hklm", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "UBR", Number(revision) + 1);
    const patch = `${build}.${Number(revision) + 1}`;

    await openLedger(page, host);
    const banner = page.locator('[data-card="drift-banner"]');
    await banner.waitFor();
    // The reverted tweak is named from the shell's tweak list, which may come after the check.
    await banner.locator("[data-drift-tweak]").filter({ hasText: /^Dark mode$/ }).waitFor();
    assert.equal(await banner.locator("h2").textContent(), "Windows changed your settings back");
    assert.equal(
      await banner.locator("p").textContent(),
      `After updating to ${patch}, one tweak you had applied is no longer in effect on the system.`,
    );
    assert.deepEqual(await banner.locator("[data-drift-tweak]").allTextContents(), ["Dark mode"]);

    const watch = page.locator('[data-card="drift-watch"] button');
    await watch.and(page.locator(":not([disabled])")).waitFor();
    assert.equal(await watch.textContent(), "Off");
    assert.equal(await driftTask(simRoot), undefined);
    await watch.click();
    await watch.and(page.locator('[aria-pressed="true"]:not([disabled])')).waitFor();
    assert.equal(await watch.textContent(), "On");
    const task = await driftTask(simRoot);
    assert.ok(task, "no logon task was created");
    assert.deepEqual(task.triggers, ["logon"]);
    assert.match(task.task_run, /--check-drift$/);
    await watch.click();
    await watch.and(page.locator('[aria-pressed="false"]:not([disabled])')).waitFor();
    assert.equal(await driftTask(simRoot), undefined);

    await screenshot(page, "ledger-drift-banner.png");
    await banner.getByRole("button", { name: "Re-apply the tweak" }).click();
    await toast(page, "Tweak re-applied.");
    await banner.waitFor({ state: "detached" });
    const after = await call(host, "check_update_drift");
    assert.deepEqual([after.windowsUpdated, after.reverted], [false, []]);

    assert.deepEqual(problems.errors, []);
  }));
