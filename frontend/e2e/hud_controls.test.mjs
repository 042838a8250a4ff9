// The `ui` page's overlay and frame-counter panel in Chromium against the real back end on a
// fresh simulated PC, whose elevation and event-trace state decide what the frame counter does.
import assert from "node:assert/strict";
import { test } from "node:test";
import { assertClean, call, screenshot, setState, waitUntil, withApp } from "./harness.mjs";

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

// Closed, of the overlay's buttons only Show stands.
const buttons = (panel) => panel.getByRole("button").allTextContents();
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
  await waitUntil(() => held.length >= count, `${count} held calls`);
  assert.equal(held.length, count);
}

test("until fps_status answers, and for good when it fails, the note stands without a button", options, () =>
  withApp(async ({ page, host, problems }) => {
    await elevated(host);
    const held = await hold(page, "fps_status");
    const panel = await openUi(page, host);
    await awaitHeld(page, held, 1);
    assert.deepEqual(await notes(panel), [NEEDS_ADMIN]);
    assert.deepEqual(await buttons(panel), ["Show"]);
    // The panel stands above the tweak cards, which come with the shell's tweak list.
    await page.locator('[data-page-body="ui"] .tweak-card').first().waitFor();
    const order = await page.locator('[data-page-body="ui"]').evaluate((body) =>
      [...body.querySelectorAll('[data-testid="hud-controls"], .tweak-card')].slice(0, 2).map((node) => node.dataset.testid ?? "card"),
    );
    assert.deepEqual(order, ["hud-controls", "card"]);
    await held[0].abort();
    await page.waitForTimeout(300);
    assert.deepEqual(await notes(panel), [NEEDS_ADMIN]);
    assert.deepEqual(await buttons(panel), ["Show"]);
    assert.deepEqual(await notices(page), []);
    assert.deepEqual(problems.violations, []);
  }));

test("without administrator rights the note is the only hint", options, () =>
  withApp(async ({ page, host, problems }) => {
    const panel = await openUi(page, host);
    await page.waitForTimeout(300);
    assert.deepEqual(await notes(panel), [NEEDS_ADMIN]);
    assert.deepEqual(await buttons(panel), ["Show"]);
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

const LOCKED = "Locked: clicks pass through it to the game. Unlock it to move it again.";
const DRAG = "Drag the overlay where you want it, then lock it before starting the game.";
const hint = (panel) => panel.getByTestId("hud-overlay-hint").textContent();
const overlayOperations = async (host) =>
  (await host.log()).window_operations.filter((entry) => entry.window === "hud").map((entry) => entry.operation);

test("Show opens the overlay, Lock locks it, and Hide then Show offers Lock again", options, () =>
  withApp(async ({ page, host, problems }) => {
    const panel = await openUi(page, host);
    // Show ends with a read of the overlay's size, after Hide is drawn; until then every other
    // button is refused.
    const sizeRead = page.waitForEvent(
      "requestfinished",
      (request) => request.url().endsWith("/__zintrel/invoke") && request.postDataJSON()?.command === "hud_is_compact",
    );
    await panel.getByRole("button", { name: "Show" }).click();
    await panel.getByRole("button", { name: "Hide" }).waitFor();
    await sizeRead;
    assert.deepEqual(await buttons(panel), ["Compact", "Lock", "Hide"]);
    assert.equal(await hint(panel), DRAG);
    const created = (await host.log()).window_operations.find((entry) => entry.operation === "create");
    assert.deepEqual(created, {
      window: "hud",
      operation: "create",
      args: {
        label: "hud", url: "overlay.html", title: "Zintrel HUD", width: 398, height: 84, x: 24, y: 24,
        decorations: false, transparent: true, always_on_top: true, skip_taskbar: true, shadow: false,
        resizable: false, focus: false,
      },
    });
    await panel.getByRole("button", { name: "Compact" }).click();
    await panel.getByRole("button", { name: "Normal" }).waitFor();
    await panel.getByRole("button", { name: "Lock" }).click();
    await panel.getByRole("button", { name: "Unlock" }).waitFor();
    assert.equal(await hint(panel), LOCKED);
    await screenshot(page, "ui-overlay-locked.png", { fullPage: false });
    await panel.getByRole("button", { name: "Hide" }).click();
    await panel.getByRole("button", { name: "Show" }).waitFor();
    assert.deepEqual(await buttons(panel), ["Show"]);
    await panel.getByRole("button", { name: "Show" }).click();
    await panel.getByRole("button", { name: "Hide" }).waitFor();
    // A compact overlay reopens compact; the lock is new.
    assert.deepEqual(await buttons(panel), ["Normal", "Lock", "Hide"]);
    const log = (await host.log()).window_operations.filter((entry) => entry.window === "hud");
    assert.deepEqual(log.map((entry) => entry.operation), ["create", "set_size", "set_ignore_cursor_events", "close", "create"]);
    assert.deepEqual(log[1].args, { width: 399, height: 36 });
    assert.deepEqual(log[2].args, { ignore: true });
    assert.deepEqual(log[4].args.height, 36);
    assert.deepEqual(await notices(page), []);
    assertClean(problems);
  }));

test("with the overlay gone unnoticed, Compact toasts its text while Hide succeeds", options, () =>
  withApp(async ({ page, host, problems }) => {
    await call(host, "open_hud_overlay");
    const panel = await openUi(page, host);
    await panel.getByRole("button", { name: "Hide" }).waitFor();
    await call(host, "close_hud_overlay");
    await panel.getByRole("button", { name: "Compact" }).click();
    await page.locator(".toast-message", { hasText: "the overlay is not open" }).waitFor();
    assert.deepEqual(await notices(page), [["error", "the overlay is not open"]]);
    assert.deepEqual(await buttons(panel), ["Compact", "Lock", "Hide"]);
    await panel.getByRole("button", { name: "Hide" }).click();
    await panel.getByRole("button", { name: "Show" }).waitFor();
    assert.deepEqual(await overlayOperations(host), ["create", "close"]);
    assert.deepEqual(problems.violations, []);
  }));

test("a click on another button while an overlay call runs sends nothing", options, () =>
  withApp(async ({ page, host, problems }) => {
    await call(host, "open_hud_overlay");
    const held = await hold(page, "set_hud_click_through");
    const panel = await openUi(page, host);
    await panel.getByRole("button", { name: "Lock" }).click();
    await awaitHeld(page, held, 1);
    await panel.getByRole("button", { name: "Compact" }).click();
    await panel.getByRole("button", { name: "Hide" }).click();
    await page.waitForTimeout(300);
    assert.deepEqual(await overlayOperations(host), ["create"]);
    await held[0].continue();
    await panel.getByRole("button", { name: "Unlock" }).waitFor();
    assert.deepEqual(await overlayOperations(host), ["create", "set_ignore_cursor_events"]);
    assert.deepEqual(problems.violations, []);
  }));
