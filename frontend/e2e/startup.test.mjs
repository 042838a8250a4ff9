// The startup page in Chromium against the real back end on a fresh simulated PC: both lists
// as the PC seeds them, the search, switching, declined elevation and outside text.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { replaceFile, screenshot, withApp } from "./harness.mjs";

const options = { timeout: 120_000 };

async function openStartupPage(page, host) {
  await page.goto(host.url);
  await page.locator("h1").waitFor();
  await page.locator('[data-page="startup"]').click();
  const items = page.locator('section[aria-label="Startup programs"]');
  const tasks = page.locator('section[aria-label="Scheduled startup tasks"]');
  await items.locator(".switch-row").first().waitFor();
  await tasks.locator(".switch-row").first().waitFor();
  return { items, tasks };
}

const titles = (section) => section.locator(".switch-row h3").allTextContents();
const row = (section, title) =>
  section.locator(".switch-row").filter({ has: section.page().locator("h3", { hasText: title }) });
const toggle = (section, title) => row(section, title).locator(".toggle-switch");

async function waitPressed(section, title, pressed) {
  const button = toggle(section, title);
  await button.and(section.page().locator(`[aria-pressed="${pressed}"]:not([aria-disabled="true"])`)).waitFor();
}

// The simulated PC's folder, read back from a seeded Run command that points into it.
async function simRoot(host) {
  const listed = await host.invoke("main", "list_startup_items");
  const cloud = listed.value.find((item) => item.name === "Cloud Drive");
  const match = /^"(.*)\/Program Files\/Cloud Drive\//.exec(cloud.command);
  assert.ok(match, cloud.command);
  return match[1];
}

// Changes one state file of the simulated PC the way its own writer does: whole, by rename.
async function editState(root, name, change) {
  const path = join(root, "state", `${name}.json`);
  const state = JSON.parse(await readFile(path, "utf8"));
  change(state);
  await replaceFile(path, state);
}

test("both lists show the seeded PC, search, and switch by the state read back", options, () =>
  withApp(async ({ page, host, problems }) => {
    const { items, tasks } = await openStartupPage(page, host);

    assert.deepEqual(await titles(items), ["Audio Panel", "Cloud Drive", "Legacy Helper", "Notes",
      "Printer Monitor", "Team site"]);
    assert.equal(await items.locator(".switch-list-count").textContent(), "Active: 5 / 6");
    await items.getByText("1 entries hidden: the program is no longer installed.").waitFor();
    assert.equal(await row(items, "Legacy Helper").locator(".switch-row-chip").allTextContents().then(String),
      "Registry (32-bit),All users");
    assert.equal(await row(items, "Notes").locator(".switch-row-chip").textContent(), "Startup folder");
    assert.deepEqual(await titles(tasks), ["Check at logon", "GPU Helper Service"]);
    assert.equal(await tasks.locator(".switch-list-count").textContent(), "Enabled: 2 / 2");
    assert.equal(await row(tasks, "GPU Helper Service").locator(".switch-row-chip").textContent(), "At boot");

    const search = items.locator('input[type="search"]');
    await search.fill("  CLOUDDRIVE.exe ");
    assert.deepEqual(await titles(items), ["Cloud Drive"]);
    assert.equal(await items.locator(".tool-list-count").textContent(), "1 / 6");
    await search.fill(" nothing like it");
    await items.getByText('No results for " nothing like it".').waitFor();
    assert.deepEqual(await titles(items), []);
    assert.deepEqual(await titles(tasks), ["Check at logon", "GPU Helper Service"]);
    await search.fill("");

    await toggle(items, "Cloud Drive").click();
    await waitPressed(items, "Cloud Drive", false);
    await items.locator(".switch-list-count", { hasText: "Active: 4 / 6" }).waitFor();
    const relisted = await host.invoke("main", "list_startup_items");
    assert.equal(relisted.value.find((item) => item.name === "Cloud Drive").enabled, false);

    await toggle(tasks, "Check at logon").click();
    await waitPressed(tasks, "Check at logon", false);
    await tasks.locator(".switch-list-count", { hasText: "Enabled: 1 / 2" }).waitFor();

    await screenshot(page, "startup-page.png");

    assert.deepEqual(problems.violations, []);
    assert.deepEqual(problems.failedRequests, []);
    assert.deepEqual(problems.errors, []);
  }),
);

test("a declined elevation prompt ends in an error notice, and task names stay text", options, () =>
  withApp(async ({ page, host, problems }) => {
    const root = await simRoot(host);
    await editState(root, "elevation", (state) => {
      state.consent = "decline";
    });
    await editState(root, "scheduled-tasks", (state) => {
      state.tasks.push({ path: "\\Tools\\<b>Bold</b> task", author: "x", enabled: true, triggers: ["logon"] });
    });
    const { items, tasks } = await openStartupPage(page, host);
    const errors = page.locator('.toast[data-kind="error"] .toast-message');

    await toggle(items, "Audio Panel").click();
    await errors.filter({ hasText: "elevation was cancelled or failed: " }).waitFor();
    await waitPressed(items, "Audio Panel", true);

    await toggle(tasks, "GPU Helper Service").click();
    // Task Scheduler's refusal first, then why the retry as administrator failed.
    await errors
      .filter({ hasText: /^ERROR: Access is denied\.; administrator retry failed: elevation was cancelled or failed: / })
      .waitFor();
    await waitPressed(tasks, "GPU Helper Service", true);
    assert.equal(await tasks.locator('[role="alert"]').count(), 0);

    const bold = row(tasks, "Bold");
    assert.equal(await bold.locator("h3").textContent(), "<b>Bold</b> task");
    await bold.locator("summary").click();
    assert.equal(await bold.locator(".tool-command").textContent(), "\\Tools\\<b>Bold</b> task");
    assert.equal(await tasks.locator("b").count(), 0);

    // Error notices are also handed to the page's error reporting, so they are page errors here.
    assert.deepEqual(problems.violations, []);
  }),
);
