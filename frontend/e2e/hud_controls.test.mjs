// The `ui` page's overlay and frame-counter panel in Chromium against the real back end on a
// fresh simulated PC, whose elevation and event-trace state decide what the frame counter does.
import assert from "node:assert/strict";
import { test } from "node:test";
import { call, screenshot, setState, withApp } from "./harness.mjs";

const options = { timeout: 90_000 };
const NEEDS_ADMIN = "Measuring frame rate needs Zintrel started as administrator.";
const RUNNING = "Measuring: the frame rate appears in the overlay as soon as a game starts drawing.";

const elevated = (host) => setState(host, "elevation", { processes_start_elevated: true, consent: "accept" });

async function openUi(page, host) {
  await page.goto(host.url);
  await page.locator('.nav-entry[data-page="ui"]').click();
  const panel = page.getByTestId("hud-controls");
  await panel.waitFor();
  return panel;
}

const notes = (panel) => panel.locator(".hud-controls-note").allTextContents();
const notices = (page) =>
  page.locator(".toast").evaluateAll((toasts) =>
    toasts.map((node) => [node.dataset.kind, node.querySelector(".toast-message")?.textContent]),
  );

// Holds each call of `command` at the page's door until the test lets it pass.
async function hold(page, command) {
  const held = [];
  await page.route("**/__zintrel/invoke", (route) => {
    if (route.request().postDataJSON()?.command === command) held.push(route);
    else return route.continue();
  });
  return held;
}

async function awaitHeld(page, held, count) {
  for (let i = 0; i < 100 && held.length < count; i += 1) await page.waitForTimeout(50);
  assert.equal(held.length, count);
}

test("until fps_status answers, and for good when it fails, the note stands without a button", options, () =>
  withApp(async ({ page, host, problems }) => {
    await elevated(host);
    const held = await hold(page, "fps_status");
    const panel = await openUi(page, host);
    await awaitHeld(page, held, 1);
    assert.deepEqual(await notes(panel), [NEEDS_ADMIN]);
    assert.equal(await panel.getByRole("button").count(), 0);
    // The panel stands above the tweak cards.
    const order = await page.locator('[data-page-body="ui"]').evaluate((body) =>
      [...body.querySelectorAll('[data-testid="hud-controls"], .tweak-card')].slice(0, 2).map((node) => node.dataset.testid ?? "card"),
    );
    assert.deepEqual(order, ["hud-controls", "card"]);
    await held[0].abort();
    await page.waitForTimeout(300);
    assert.deepEqual(await notes(panel), [NEEDS_ADMIN]);
    assert.equal(await panel.getByRole("button").count(), 0);
    assert.deepEqual(await notices(page), []);
    assert.deepEqual(problems.violations, []);
  }));

test("without administrator rights the note is the only hint", options, () =>
  withApp(async ({ page, host, problems }) => {
    const panel = await openUi(page, host);
    await page.waitForTimeout(300);
    assert.deepEqual(await notes(panel), [NEEDS_ADMIN]);
    assert.equal(await panel.getByRole("button").count(), 0);
    assert.deepEqual(problems.violations, []);
    assert.deepEqual(problems.errors, []);
  }));

test("elevated, Measure FPS starts the trace session and Stop measuring ends it", options, () =>
  withApp(async ({ page, host, problems }) => {
    await elevated(host);
    const panel = await openUi(page, host);
    await panel.getByRole("button", { name: "Measure FPS" }).click();
    await panel.getByRole("button", { name: "Stop measuring" }).waitFor();
    assert.deepEqual(await notes(panel), [RUNNING]);
    assert.deepEqual(await call(host, "fps_status"), { running: true, elevated: true });
    await screenshot(page, "ui-frame-counter-running.png", { fullPage: false });
    await panel.getByRole("button", { name: "Stop measuring" }).click();
    await panel.getByRole("button", { name: "Measure FPS" }).waitFor();
    assert.deepEqual(await notes(panel), []);
    assert.deepEqual(await call(host, "fps_status"), { running: false, elevated: true });
    assert.deepEqual(await notices(page), []);
    assert.deepEqual(problems.violations, []);
    assert.deepEqual(problems.errors, []);
  }));

test("a failing start shows its text and the label stays", options, () =>
  withApp(async ({ page, host, problems }) => {
    await elevated(host);
    await setState(host, "event-trace", { faults: { enable: { d3d9: 87 } } });
    const panel = await openUi(page, host);
    await panel.getByRole("button", { name: "Measure FPS" }).click();
    const text = "Windows refused to enable the Direct3D 9 provider (error 87).";
    await page.locator(".toast-message", { hasText: text }).waitFor();
    assert.deepEqual(await notices(page), [["error", text]]);
    assert.equal(await panel.getByRole("button", { name: "Measure FPS" }).count(), 1);
    assert.deepEqual(await notes(panel), []);
    assert.deepEqual(problems.violations, []);
  }));

test("a second click during the call sends nothing", options, () =>
  withApp(async ({ page, host, problems }) => {
    await elevated(host);
    const held = await hold(page, "start_fps_capture");
    const panel = await openUi(page, host);
    const button = panel.getByRole("button", { name: "Measure FPS" });
    await button.click();
    await awaitHeld(page, held, 1);
    await button.click();
    await page.waitForTimeout(300);
    assert.equal(held.length, 1);
    assert.equal(await button.isDisabled(), false);
    await held[0].continue();
    await panel.getByRole("button", { name: "Stop measuring" }).waitFor();
    assert.deepEqual(await notices(page), []);
    assert.deepEqual(problems.violations, []);
  }));
