// The tweak pages in Chromium against the real back end on a fresh simulated PC: the cards of
// each category, the search, the switch and "Restore all" as the simulated registry sees them.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { readHive, screenshot, withApp } from "./harness.mjs";

const options = { timeout: 120_000 };

// Every value of both simulated hives as "HIVE\key\path\name" → "type:data", names in lower
// case as the registry compares them. Empty keys are left out: rolling back a value removes
// the value, not the key that was made for it.
function registryValues(simRoot) {
  const values = {};
  const walk = (key, path) => {
    for (const value of key.values ?? []) values[`${path}\\${value.name}`.toLowerCase()] = `${value.type}:${value.data}`;
    for (const sub of key.subkeys ?? []) walk(sub, `${path}\\${sub.name}`);
  };
  for (const hive of ["hkcu", "hklm"]) {
    walk(readHive(simRoot, hive), hive.toUpperCase());
  }
  return values;
}

const APPS_USE_LIGHT_THEME =
  "hkcu\\software\\microsoft\\windows\\currentversion\\themes\\personalize\\appsuselighttheme";

async function open(page, host) {
  await page.goto(host.url);
  await page.locator("h1").waitFor();
  // The list has loaded once the title bar counts the catalogue.
  await page.waitForFunction(() => /\/61\b/.test(document.querySelector(".titlebar-applied-text")?.textContent ?? ""));
}

async function show(page, key) {
  await page.locator(`.nav-entry[data-page="${key}"]`).click();
  await page.locator(`[data-page-body="${key}"]`).waitFor({ state: "attached" });
}

const card = (page, id) => page.locator(`.tweak-card[data-tweak-id="${id}"]`);
const shownIds = (page) =>
  page.locator(".tweak-card").evaluateAll((cards) => cards.map((element) => element.dataset.tweakId));

async function toggle(page, id, applied) {
  await card(page, id).locator(".toggle-switch").click();
  await card(page, id).and(page.locator(`[data-applied="${applied}"]`)).waitFor();
}

async function toast(page, kind, text) {
  await page.locator(`.toast[data-kind="${kind}"] .toast-message`, { hasText: text }).first().waitFor();
  const texts = await page.locator(`.toast[data-kind="${kind}"] .toast-message`).allTextContents();
  assert.ok(texts.includes(text), `${JSON.stringify(texts)} lacks ${JSON.stringify(text)}`);
}

test("each category page lists its cards, and the search finds across the categories", options, () =>
  withApp(async ({ page, host, problems }) => {
    await open(page, host);
    for (const [key, count] of [["performance", 15], ["gaming", 17], ["privacy", 15], ["ui", 10], ["manutenzione", 3]]) {
      await show(page, key);
      await page.locator(".tweak-card").nth(count - 1).waitFor();
      assert.equal(await page.locator(".tweak-card").count(), count, key);
    }
    assert.ok(!(await shownIds(page)).includes("turbo_boost"));

    const field = page.getByRole("textbox", { name: "Search a tweak..." });
    for (const [query, ids] of [["autonomous", ["cpu_energy_performance"]], ["turbo", ["turbo_gaming"]]]) {
      await field.fill(query);
      await page.locator(`.tweak-list[data-search-query="${query}"]`).waitFor({ state: "attached" });
      assert.deepEqual(await shownIds(page), ids, query);
    }
    await field.fill("zz-no-such-tweak");
    assert.equal(await page.locator(".tweak-list-empty").textContent(), 'No results for "zz-no-such-tweak".');

    // The planned changes of a card, as the back end lists them.
    await field.fill("Optimize CPU priority");
    await card(page, "priority_separation").locator(".changes-toggle").click();
    const values = card(page, "priority_separation").locator(".planned-change-value");
    assert.deepEqual(await values.allTextContents(), [
      "HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
      "Win32PrioritySeparation",
      "38 (0x26)",
    ]);
    await screenshot(page, "tweak-card-changes.png", { fullPage: false });

    assert.deepEqual(problems.errors, []);
    assert.deepEqual(problems.violations, []);
  }));

test("the dark mode switch writes the registry, reads back applied, and off restores it", options, () =>
  withApp(async ({ page, host, simRoot }) => {
    await open(page, host);
    const before = registryValues(simRoot);
    assert.equal(before[APPS_USE_LIGHT_THEME], undefined);
    await show(page, "ui");

    await toggle(page, "dark_mode", true);
    assert.equal(registryValues(simRoot)[APPS_USE_LIGHT_THEME], "4:00000000");
    assert.equal(await card(page, "dark_mode").locator(".toggle-switch").getAttribute("aria-pressed"), "true");
    await toast(page, "success", '"Dark mode" applied.');

    await toggle(page, "dark_mode", false);
    assert.deepEqual(registryValues(simRoot), before);
    await toast(page, "success", '"Dark mode" restored to its original value.');
  }));

test("a declined consent prompt shows the launcher's text and leaves the card off", options, () =>
  withApp(async ({ page, host, simRoot }) => {
    await open(page, host);
    writeFileSync(
      join(simRoot, "state", "elevation.json"),
      JSON.stringify({ processes_start_elevated: false, consent: "decline" }),
    );
    const before = registryValues(simRoot);
    await show(page, "performance");
    await card(page, "priority_separation").locator(".toggle-switch").click();
    await toast(page, "error", "elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)");
    await card(page, "priority_separation").locator(".toggle-switch:not([aria-disabled=\"true\"])").waitFor();
    assert.equal(await card(page, "priority_separation").getAttribute("data-applied"), "false");
    assert.deepEqual(registryValues(simRoot), before);
  }));

test("Restore all after three applied tweaks leaves none applied and the registry as it was", options, () =>
  withApp(async ({ page, host, simRoot }) => {
    await open(page, host);
    const before = registryValues(simRoot);
    await show(page, "ui");
    for (const id of ["dark_mode", "show_hidden_files", "taskbar_align_left"]) await toggle(page, id, true);
    assert.notDeepEqual(registryValues(simRoot), before);

    await page.locator(".restore-all").click();
    await page.locator(".modal-confirm").click();
    await toast(page, "success", "3 optimizations restored.");
    await page.locator('.tweak-card[data-applied="true"]').first().waitFor({ state: "detached" });
    assert.equal(await page.locator(".restore-all").count(), 0);
    assert.deepEqual(registryValues(simRoot), before);
  }));

test("a tweak that needs rights runs elevated, and the ledger shows the restore point and the tweak",
  options, () =>
  withApp(async ({ page, host }) => {
    await open(page, host);
    await show(page, "performance");
    await card(page, "priority_separation").locator(".toggle-switch").click();
    await page.locator('.tweak-card[data-tweak-id="priority_separation"][data-applied="true"], .toast[data-kind="error"]').first().waitFor();
    assert.deepEqual(await page.locator('.toast[data-kind="error"]').allTextContents(), []);
    const log = await host.invoke("main", "list_audit_log");
    assert.equal(log.ok, true);
    const actions = log.value.map((entry) => [entry.action, entry.target, entry.elevated, entry.success]);
    assert.deepEqual(actions.find(([action]) => action === "tweak-applied"), ["tweak-applied", "priority_separation", true, true]);
    assert.ok(actions.some(([action, , , success]) => action === "restore-point" && success), JSON.stringify(actions));
  }));

test("the overview shows the three newest ledger entries",
  options, () =>
  withApp(async ({ page, host }) => {
    await open(page, host);
    await show(page, "ui");
    await toggle(page, "dark_mode", true);
    await toggle(page, "show_hidden_files", true);
    await toggle(page, "dark_mode", false);
    await toggle(page, "taskbar_align_left", true);
    await show(page, "overview");
    await page.locator('[data-recent-activity="ready"]').waitFor();
    const rows = page.locator("[data-activity-row]");
    assert.equal(await rows.count(), 3);
    assert.deepEqual(await rows.locator("[data-activity-tweak]").allTextContents(), [
      "Align the taskbar to the left",
      "Dark mode",
      "Show hidden files",
    ]);
    assert.deepEqual(await rows.locator("strong").allTextContents(), ["Tweak applied", "Tweak reverted", "Tweak applied"]);
  }));

// The tweak commands the page sends, as they leave it.
function watchTweakCalls(page) {
  const sent = [];
  page.on("request", (request) => {
    if (!request.url().endsWith("/__zintrel/invoke")) return;
    const { command } = request.postDataJSON() ?? {};
    if (/^(apply|rollback)_tweaks?$/.test(command)) sent.push(command);
  });
  return sent;
}

const focusIsIn = (page, selector) =>
  page.evaluate((inside) => document.activeElement?.closest(inside) !== null, selector);

test("the restore dialog holds the keyboard until a button closes it, then gives it back", options, () =>
  withApp(async ({ page, host }) => {
    await open(page, host);
    await show(page, "ui");
    await toggle(page, "dark_mode", true);
    const sent = watchTweakCalls(page);

    await page.locator(".restore-all").focus();
    await page.keyboard.press("Enter");
    await page.locator('[role="dialog"]').waitFor();
    assert.ok(await focusIsIn(page, '[role="dialog"]'), "the focus stays behind the dialog");

    // Space on the dialog itself and every Tab stop, both ways round, stay inside it.
    await page.keyboard.press("Space");
    for (const key of ["Tab", "Tab", "Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      assert.ok(await focusIsIn(page, '[role="dialog"]'), `after ${key}`);
    }
    // A click on the backdrop drops the focus; the next Tab still lands inside.
    await page.mouse.click(4, 4);
    await page.keyboard.press("Tab");
    assert.ok(await focusIsIn(page, '[role="dialog"]'), "after a click on the backdrop");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator('[role="dialog"]').count(), 1);

    for (let stops = 0; stops < 3 && !(await focusIsIn(page, ".modal-cancel")); stops += 1) {
      await page.keyboard.press("Tab");
    }
    await page.keyboard.press("Space");
    await page.locator('[role="dialog"]').waitFor({ state: "detached" });
    assert.ok(await focusIsIn(page, ".restore-all"), "the focus is not back on Restore all");
    assert.deepEqual(sent, []);
    assert.equal(await card(page, "dark_mode").getAttribute("data-applied"), "true");
  }));

test("a switch keeps the keyboard focus across its change: Space applies, Enter restores", options, () =>
  withApp(async ({ page, host }) => {
    await open(page, host);
    await show(page, "ui");
    const button = card(page, "dark_mode").locator(".toggle-switch");
    await button.focus();
    await page.keyboard.press("Space");
    await card(page, "dark_mode").and(page.locator('[data-applied="true"]')).waitFor();
    await button.and(page.locator(':not([aria-disabled="true"])')).waitFor();
    assert.ok(await focusIsIn(page, '.tweak-card[data-tweak-id="dark_mode"] .toggle-switch'));

    await page.keyboard.press("Enter");
    await card(page, "dark_mode").and(page.locator('[data-applied="false"]')).waitFor();
    await toast(page, "success", '"Dark mode" restored to its original value.');
  }));

test("Restore all with the consent prompt declined counts only the tweaks it restored", options, () =>
  withApp(async ({ page, host, simRoot }) => {
    await open(page, host);
    // Two tweaks that need rights and one that does not, applied while consent is given.
    for (const id of ["priority_separation", "disable_power_throttling", "dark_mode"]) {
      const reply = await host.invoke("main", "apply_tweak", { id });
      assert.equal(reply.ok, true, `${id}: ${JSON.stringify(reply.value)}`);
    }
    writeFileSync(
      join(simRoot, "state", "elevation.json"),
      JSON.stringify({ processes_start_elevated: false, consent: "decline" }),
    );
    await page.reload();
    await page.waitForFunction(() => /^3\/61\b/.test(document.querySelector(".titlebar-applied-text")?.textContent ?? ""));
    await show(page, "performance");

    await page.locator(".restore-all").click();
    await page.locator(".modal-confirm").click();
    await toast(page, "success", "1 optimizations restored.");
    assert.deepEqual(await page.locator('.toast[data-kind="success"] .toast-message').allTextContents(), [
      "1 optimizations restored.",
    ]);
    const errors = await page.locator('.toast[data-kind="error"] .toast-message').allTextContents();
    assert.ok(errors.length > 0 && errors.every((text) => text.includes("elevation was cancelled or failed: ")), JSON.stringify(errors));
    const listed = await host.invoke("main", "list_tweaks");
    const stillApplied = listed.value.filter((tweak) => tweak.applied).map((tweak) => tweak.id).sort();
    assert.deepEqual(stillApplied, ["disable_power_throttling", "priority_separation"]);
  }));
