// The overlay window's page in Chromium, opened as the window `hud` against the real back end on
// a fresh simulated PC: what it draws from the PC's figures, how it polls, fits and drags.
import assert from "node:assert/strict";
import { test } from "node:test";
import { assertClean, call, setState, waitUntil, withApp } from "./harness.mjs";

const options = { timeout: 90_000 };
const MiB = 1024 * 1024;

// The PC's system state with 12288 of 32768 MiB in use and a foreground process of this name.
async function setForeground(host, name) {
  await setState(host, "system-info", {
    processors: { brand: "Simulated", logical: 8, physical_cores: 8, load_percent: 5 },
    memory: { total_bytes: 32768 * MiB, available_bytes: 20480 * MiB },
    uptime_ms: 1000,
    processes: [{ id: 5000, name: `${name}.exe`, image_path: `C:\\Games\\${name}.exe`, working_set_bytes: 100 * MiB }],
    foreground_pid: 5000,
  });
}

// Every hud_snapshot call of the page with the times it left and was answered.
async function timeSnapshots(page) {
  const times = [];
  await page.route("**/__zintrel/invoke", async (route) => {
    if (route.request().postDataJSON()?.command !== "hud_snapshot") return route.continue();
    const entry = { sent: Date.now(), answered: null };
    times.push(entry);
    const response = await route.fetch();
    entry.answered = Date.now();
    await route.fulfill({ response });
  });
  return times;
}

const windowOperations = async (host) => (await host.log()).window_operations.filter((entry) => entry.window === "hud");

test("the panel draws the PC's figures, names as text, and polls one call at a time", options, () =>
  withApp(async ({ page, host, problems }) => {
    await setForeground(host, "<b>game");
    const times = await timeSnapshots(page);
    await page.goto(host.pageUrl("/overlay.html", "hud"));
    const panel = page.getByTestId("hud-panel");
    await panel.waitFor();
    const rows = await page.locator("[data-row]").evaluateAll((nodes) =>
      nodes.map((row) => [...row.querySelectorAll("[data-cell]")].map((cell) => cell.dataset.cell)),
    );
    assert.deepEqual(rows, [["CPU", "GPU", "TEMP", "RAM", "VRAM"]]);
    assert.match(await page.locator('[data-cell="RAM"]').textContent(), /12\/32G/);
    assert.equal(await page.locator("[data-process]").textContent(), "<b>game");
    assert.equal(await page.locator("[data-process] b").count(), 0);
    assert.equal(await panel.evaluate((node) => getComputedStyle(node).fontFamily), "Inter, system-ui, sans-serif");

    await page.waitForTimeout(3500);
    // A loaded machine may answer late: wait for the third poll rather than fail on the clock.
    await waitUntil(() => times.length >= 3, "the third poll");
    assert.ok(times.length >= 3, `${times.length} polls`);
    for (let i = 1; i < times.length; i += 1) {
      assert.ok(times[i - 1].answered !== null && times[i].sent - times[i - 1].answered >= 1000, JSON.stringify(times));
    }
    // The window follows the panel's size, and is resized only when that changes (the web font
    // may arrive after the first measure and move it by a pixel), not on every poll.
    const sizes = (await windowOperations(host)).filter((entry) => entry.operation === "set_size");
    assert.ok(sizes.length >= 1, JSON.stringify(sizes));
    for (let i = 1; i < sizes.length; i += 1) assert.notDeepEqual(sizes[i].args, sizes[i - 1].args, JSON.stringify(sizes));
    const box = await panel.boundingBox();
    assert.deepEqual(sizes.at(-1).args, { width: Math.ceil(box.width), height: Math.ceil(box.height) });

    const refused = await page.evaluate(async () => {
      const response = await fetch("/__zintrel/invoke", {
        method: "POST",
        body: JSON.stringify({ window: "hud", command: "set_hud_compact", args: { compact: true } }),
      });
      return response.json();
    });
    assert.deepEqual(refused, { ok: false, value: "Command set_hud_compact not allowed by ACL" });
    assertClean(problems);
  }));

test("nothing is drawn before the first snapshot; only a left press starts a drag", options, () =>
  withApp(async ({ page, host, problems }) => {
    const held = [];
    await page.route("**/__zintrel/invoke", (route) => {
      if (route.request().postDataJSON()?.command === "hud_snapshot") held.push(route);
      else return route.continue();
    });
    await page.goto(host.pageUrl("/overlay.html", "hud"));
    await waitUntil(() => held.length > 0, "the held call");
    assert.equal(held.length, 1);
    await page.waitForTimeout(1500);
    assert.equal(held.length, 1, "a second poll while the first is in flight");
    assert.equal(await page.locator("#hud-root").innerHTML(), "");
    await held[0].continue();
    const panel = page.getByTestId("hud-panel");
    await panel.waitFor();
    await panel.click({ button: "right" });
    await page.waitForTimeout(300);
    const drags = async () =>
      (await windowOperations(host)).filter((entry) => entry.operation === "start_dragging").length;
    assert.equal(await drags(), 0);
    await panel.click();
    for (let i = 0; i < 40 && (await drags()) === 0; i += 1) await page.waitForTimeout(50);
    assert.equal(await drags(), 1);
    assertClean(problems);
  }));

test("a late hud_is_compact answer beats an earlier event", options, () =>
  withApp(async ({ page, host, problems }) => {
    await call(host, "open_hud_overlay");
    const held = [];
    await page.route("**/__zintrel/invoke", (route) => {
      if (route.request().postDataJSON()?.command === "hud_is_compact") held.push(route);
      else return route.continue();
    });
    // The host subscribes the page's event stream before it answers the stream's request.
    const streamOpen = page.waitForResponse((response) => new URL(response.url()).pathname === "/__zintrel/events");
    await page.goto(host.pageUrl("/overlay.html", "hud"));
    const panel = page.getByTestId("hud-panel");
    await panel.waitFor();
    for (let i = 0; i < 100 && held.length === 0; i += 1) await page.waitForTimeout(50);
    await streamOpen;
    await call(host, "set_hud_compact", { compact: true });
    await page.locator('[data-layout="compact"]').waitFor();
    await call(host, "set_hud_compact", { compact: false });
    await page.locator('[data-layout="full"]').waitFor();
    // The held start-up read answers true, from the file as it was when the read was made.
    await held[0].fulfill({ json: { ok: true, value: true } });
    await page.locator('[data-layout="compact"]').waitFor();
    assertClean(problems);
  }));

test("frame figures join once the foreground process presents, DROP from its 100th frame", options, () =>
  withApp(async ({ page, host, problems }) => {
    await setForeground(host, "game");
    await setState(host, "elevation", { processes_start_elevated: true, consent: "accept" });
    await setState(host, "event-trace", { presenters: [{ pid: 5000, provider: "dxgi", rate: 30 }] });
    await page.goto(host.pageUrl("/overlay.html", "hud"));
    const rows = () =>
      page.locator("[data-row]").evaluateAll((nodes) =>
        nodes.map((row) => [...row.querySelectorAll("[data-cell]")].map((cell) => cell.dataset.cell)),
      );
    await page.getByTestId("hud-panel").waitFor();
    assert.deepEqual(await rows(), [["CPU", "GPU", "TEMP", "RAM", "VRAM"]]);
    await call(host, "start_fps_capture");
    await page.locator('[data-cell="FPS"]').waitFor();
    assert.deepEqual(await rows(), [["FPS", "CPU", "GPU"], ["TEMP", "RAM", "VRAM"]]);
    await page.locator('[data-cell="DROP"]').waitFor({ timeout: 15_000 });
    assert.deepEqual(await rows(), [["FPS", "DROP", "CPU", "GPU"], ["TEMP", "RAM", "VRAM"]]);
    await call(host, "stop_fps_capture");
    assertClean(problems);
  }));
