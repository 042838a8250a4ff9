// The hardware page's thermal card (the processor and graphics-card panels, the power profiles)
// and the gaming page's processor boost panel in Chromium against the real back end on a fresh
// simulated PC.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { call, readHive, recordToasts, replaceFile, screenshot, toastsShown, waitUntil, withApp } from "./harness.mjs";

const options = { timeout: 150_000 };

// The simulated PC's sensors with the changes given (platform/sim/state/sim_sensors.h).
async function setSensors(simRoot, { zones = [3282], location = "system32", card: changes = {} } = {}) {
  const card = {
    name: "NVIDIA GeForce RTX 3070",
    "temperature.gpu": "45",
    "utilization.gpu": "12",
    "memory.used": "1024",
    "memory.total": "8192",
    "fan.speed": "30",
    "power.draw": "35.50",
    "power.limit": "220.00",
    driver_version: "536.23",
    ...changes,
  };
  const state = {
    acpi: { zones, delay_ms: 0, hang: false },
    nvidia_smi: { location, delay_ms: 0, hang: false, output: null },
    cards: [card],
  };
  await mkdir(join(simRoot, "state"), { recursive: true });
  await replaceFile(join(simRoot, "state", "sensors.json"), state);
}

async function show(page, key) {
  await page.locator(`.nav-entry[data-page="${key}"]`).click();
  await page.locator(`[data-page-body="${key}"]`).waitFor();
}

const DECLINED = "elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)";

const commandOf = (request) =>
  request.url().endsWith("/__zintrel/invoke") ? request.postDataJSON()?.command : undefined;

test("the processor panel shows the zone's figure in its band, or which sensor is missing", options, () =>
  withApp(async ({ page, host, problems, simRoot }) => {
    await setSensors(simRoot, { zones: [3567.5] });
    const polls = [];
    page.on("request", (request) => {
      if (commandOf(request) === "thermal_report") polls.push(Date.now());
    });
    await page.goto(host.url);
    await page.locator("h1").waitFor();
    await show(page, "hardware");
    const card = page.locator("[data-card=\"thermal\"]");
    const figure = card.locator("[data-cpu-temp]");
    await figure.waitFor();
    assert.equal(await figure.textContent(), "84°");
    assert.equal(await figure.evaluate((node) => getComputedStyle(node).color), "rgb(251, 191, 36)");
    await card.getByText("read from the ACPI thermal zone").waitFor();
    assert.equal(await card.getByText(/No NVIDIA card detected/).count(), 0);

    // The next poll picks up a hotter zone.
    await setSensors(simRoot, { zones: [3571.5] });
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector("[data-cpu-temp]")).color === "rgb(248, 113, 113)",
      null,
      { timeout: 10_000 },
    );
    await screenshot(page, "hardware-thermal.png");

    // A poll every 2000 ms while the page is shown, none once it is left.
    const first = polls.length;
    await page.waitForTimeout(4500);
    // A loaded machine may answer late: wait for the two polls after the last one seen.
    await waitUntil(() => polls.length - first >= 2, "two more polls");
    const during = polls.slice(first - 1);
    assert.ok(during.length >= 3, `polls: ${during.length}`);
    for (let i = 1; i < during.length; i += 1) {
      const gap = during[i] - during[i - 1];
      assert.ok(gap > 1500 && gap < 3000, `a poll ${gap} ms after the last`);
    }
    await show(page, "overview");
    const left = polls.length;
    await page.waitForTimeout(4500);
    assert.equal(polls.length, left);

    // Without nvidia-smi the processor panel stands alone with the note; without the zone class
    // the panel says so.
    await setSensors(simRoot, { zones: [3282], location: "absent" });
    await show(page, "hardware");
    await card.getByText(/^No NVIDIA card detected\./).waitFor();
    assert.equal(await figure.textContent(), "55°");
    await setSensors(simRoot, { zones: null });
    await card.getByText(/^This PC's firmware exposes no ACPI thermal zone/).waitFor({ timeout: 10_000 });
    assert.equal(await figure.count(), 0);

    assert.deepEqual(problems.errors, []);
  }));

// A card that allows 100 to 350 W, 320 W by default and in force, at an idle clock.
const PROFILED_CARD = {
  "power.limit": "320.00",
  "power.default_limit": "320.00",
  "power.min_limit": "100.00",
  "power.max_limit": "350.00",
  "clocks.max.graphics": "2100",
  "clocks.current.graphics": "210",
};

const sensorsOf = (simRoot) => JSON.parse(readFileSync(join(simRoot, "state", "sensors.json"), "utf8"));

test("a graphics card's panel shows its readings, and its profiles as the card's limits give them", options, () =>
  withApp(async ({ page, host, problems, simRoot }) => {
    await setSensors(simRoot, {
      card: { "temperature.gpu": "83.6", "memory.used": "8192", "memory.total": "10240", ...PROFILED_CARD },
    });
    const asked = [];
    page.on("request", (request) => {
      const command = commandOf(request);
      if (command === "gpu_power_info" || command === "set_gpu_profile") asked.push(command);
    });
    await page.goto(host.url);
    await page.locator("h1").waitFor();
    await show(page, "hardware");
    const panel = page.locator("[data-gpu-panel]");
    await panel.locator("[data-gpu-temp]").waitFor();
    assert.equal(await panel.locator("[data-gpu-temp]").textContent(), "84°");
    assert.equal(await panel.locator("[data-gpu-temp]").getAttribute("fill"), "#fbbf24");
    assert.equal(await panel.locator("[data-gpu-temp-word]").textContent(), "WARM");
    const vram = panel.locator("[data-metric=\"Video memory\"]");
    assert.equal(await vram.locator("[data-metric-value]").textContent(), "80%");
    assert.equal(await vram.locator("[data-metric-detail]").textContent(), "8 / 10 GB");

    const picker = panel.locator("[data-power-picker]");
    await picker.waitFor();
    const watts = await picker.locator("[data-profile-watts]").allTextContents();
    assert.deepEqual(watts, ["192 W", "272 W", "350 W"]);
    assert.equal(await picker.locator("[data-profile=\"standard\"]").getAttribute("aria-pressed"), "true");
    assert.deepEqual(asked, ["gpu_power_info"]);
    await screenshot(page, "hardware-gpu-panel.png");

    await picker.getByRole("button", { name: "Apply profile" }).click();
    await page
      .locator(".toast[data-kind=\"success\"] .toast-message", { hasText: "Limit set to 272 W." })
      .waitFor({ timeout: 30_000 });
    await picker.getByRole("button", { name: "Profile active" }).waitFor({ timeout: 10_000 });
    assert.equal(await picker.getByRole("button", { name: "Profile active" }).isDisabled(), true);
    assert.deepEqual(asked, ["gpu_power_info", "set_gpu_profile", "gpu_power_info"]);
    // The limit reached the card, and the next reading shows it.
    assert.equal(sensorsOf(simRoot).cards[0]["power.limit"], "272.00");
    await panel.locator("[data-metric=\"Power draw\"] [data-metric-detail]").getByText("272 W limit").waitFor({ timeout: 10_000 });
    await picker.locator("[data-current-limit]").getByText("Now: 272 W").waitFor();
    assert.deepEqual(problems.errors, []);
  }));

test("a declined administrator prompt for a profile is toasted as its text and reads nothing again", options, () =>
  withApp(async ({ page, host, problems, simRoot }) => {
    await setSensors(simRoot, { card: PROFILED_CARD });
    await replaceFile(join(simRoot, "state", "elevation.json"), { processes_start_elevated: false, consent: "decline" });
    const asked = [];
    page.on("request", (request) => {
      const command = commandOf(request);
      if (command === "gpu_power_info" || command === "set_gpu_profile") asked.push(command);
    });
    await page.goto(host.url);
    await page.locator("h1").waitFor();
    await show(page, "hardware");
    const picker = page.locator("[data-gpu-panel] [data-power-picker]");
    await picker.getByRole("button", { name: "Apply profile" }).click();
    await page.locator(".toast[data-kind=\"error\"] .toast-message", { hasText: DECLINED }).waitFor({ timeout: 30_000 });
    await picker.getByRole("button", { name: "Apply profile" }).waitFor();
    assert.equal(await picker.getByRole("button", { name: "Apply profile" }).isDisabled(), false);
    assert.deepEqual(asked, ["gpu_power_info", "set_gpu_profile"]);
    assert.equal(sensorsOf(simRoot).cards[0]["power.limit"], "320.00");
    assert.deepEqual(problems.errors, [`Error: ${DECLINED}`]);
  }));

// The active plan's processor boost values in the simulated registry, as "name: type:data".
function boostSettings(simRoot) {
  const values = [];
  const walk = (key, path) => {
    for (const value of key.values ?? []) {
      const full = `${path}\\${value.name}`.toLowerCase();
      if (full.includes("\\user\\powerschemes\\") && full.includes("be337238-0d82-4146-a960-4f3749d470c7")) {
        values.push(`${full}: ${value.type}:${value.data}`);
      }
    }
    for (const sub of key.subkeys ?? []) walk(sub, `${path}\\${sub.name}`);
  };
  walk(readHive(simRoot, "hklm"), "HKLM");
  return values.sort();
}

test("START measures, switches the boost on and reads the gain; STOP restores the plan", options, () =>
  withApp(async ({ page, host, context, problems, simRoot }) => {
    await recordToasts(context);
    // The benchmark's scores come from the test, in the order the panel asks for them.
    const scores = [];
    const sent = [];
    await page.route("**/__zintrel/invoke", (route) => {
      const body = route.request().postDataJSON();
      if (["cpu_benchmark", "apply_tweak", "rollback_tweak"].includes(body?.command)) {
        sent.push([body.command, body.args]);
      }
      if (body?.command === "cpu_benchmark") {
        return route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({ ok: true, value: { score: scores.shift(), duration_ms: 900 } }),
        });
      }
      return route.continue();
    });
    await page.goto(host.url);
    await page.locator("h1").waitFor();
    await show(page, "gaming");
    const panel = page.locator("[data-panel=\"turbo-boost\"]");
    const clock = panel.locator("[data-boost-clock]");
    const readout = panel.locator("[data-boost-readout]");
    await clock.getByText("4.70 GHz · Default mode").waitFor();
    const before = boostSettings(simRoot);

    const cases = [
      [10300, "1.03x faster"],
      [10290, "1.03x faster - a modest gain"],
      [10049, "Already at full speed: this CPU had no headroom left to unlock"],
    ];
    for (const [index, [after, text]] of cases.entries()) {
      scores.push(10000, after);
      sent.length = 0;
      await panel.getByRole("button", { name: "START" }).click();
      await panel.getByRole("button", { name: "STOP" }).waitFor({ timeout: 30_000 });
      await readout.getByText(text, { exact: true }).waitFor();
      await clock.getByText("4.70 GHz · Aggressive mode").waitFor();
      assert.deepEqual(sent, [
        ["cpu_benchmark", { budgetMs: 900 }],
        ["apply_tweak", { id: "turbo_boost" }],
        ["cpu_benchmark", { budgetMs: 900 }],
      ]);
      assert.notDeepEqual(boostSettings(simRoot), before);
      if (index === 0) await screenshot(page, "gaming-turbo-boost.png");

      await panel.getByRole("button", { name: "STOP" }).click();
      await panel.getByRole("button", { name: "START" }).waitFor({ timeout: 30_000 });
      await readout.getByText("Boost ceiling locked").waitFor();
      assert.deepEqual(boostSettings(simRoot), before);
    }
    // Recorded: each toast stays only 4 s, less than the last case takes on a loaded machine.
    const shown = (await toastsShown(page)).map(([kind, message]) => `${kind}: ${message}`);
    assert.ok(shown.includes("success: \"Turbo Boost\" applied."), shown.join(" | "));
    assert.ok(shown.includes("success: \"Turbo Boost\" restored to its original value."), shown.join(" | "));
    assert.deepEqual(problems.errors, []);
  }));

test("a declined administrator prompt is shown as its text and leaves START", options, () =>
  withApp(async ({ page, host, problems, simRoot }) => {
    await mkdir(join(simRoot, "state"), { recursive: true });
    await replaceFile(join(simRoot, "state", "elevation.json"), { processes_start_elevated: false, consent: "decline" });
    await page.goto(host.url);
    await page.locator("h1").waitFor();
    await show(page, "gaming");
    const panel = page.locator("[data-panel=\"turbo-boost\"]");
    const before = boostSettings(simRoot);
    await panel.getByRole("button", { name: "START" }).click();
    await page
      .locator(".toast[data-kind=\"error\"] .toast-message", {
        hasText: DECLINED,
      })
      .waitFor({ timeout: 30_000 });
    await panel.getByRole("button", { name: "START" }).waitFor();
    await panel.locator("[data-boost-readout]").getByText("Boost ceiling locked").waitFor();
    assert.deepEqual(boostSettings(simRoot), before);
    // Error notices also go to the web view's own error reporting.
    assert.deepEqual(problems.errors, [`Error: ${DECLINED}`]);
  }));

test("leaving the page while START measures still switches the boost on, and shows nothing", options, () =>
  withApp(async ({ page, host, context, problems, simRoot }) => {
    await recordToasts(context);
    // The "before" measurement is held until the panel has gone.
    const held = [];
    const sent = [];
    await page.route("**/__zintrel/invoke", (route) => {
      const body = route.request().postDataJSON();
      if (["cpu_benchmark", "apply_tweak"].includes(body?.command)) sent.push([body.command, body.args]);
      if (body?.command === "cpu_benchmark") return void held.push(route);
      return route.continue();
    });
    await page.goto(host.url);
    await page.locator("h1").waitFor();
    await show(page, "gaming");
    const panel = page.locator("[data-panel=\"turbo-boost\"]");
    const before = boostSettings(simRoot);
    await panel.getByRole("button", { name: "START" }).click();
    await panel.locator("[data-boost-readout]").getByText("Measuring before").waitFor();
    await waitUntil(() => held.length === 1, "the before measurement");
    await show(page, "overview");

    const boostApplied = async () =>
      (await call(host, "list_tweaks")).some((tweak) => tweak.id === "turbo_boost" && tweak.applied);
    await waitUntil(boostApplied, "turbo_boost applied");
    assert.notDeepEqual(boostSettings(simRoot), before);
    await held[0].fulfill({
      contentType: "application/json",
      body: JSON.stringify({ ok: true, value: { score: 10000, duration_ms: 900 } }),
    });
    // Time for the glides and the second measurement the hidden panel must not run.
    await page.waitForTimeout(2500);
    assert.deepEqual(sent, [
      ["cpu_benchmark", { budgetMs: 900 }],
      ["apply_tweak", { id: "turbo_boost" }],
    ]);
    assert.equal(await panel.count(), 0);
    assert.deepEqual(await toastsShown(page), []);
    assert.deepEqual(problems.errors, []);
  }));

test("the dial keeps to its box in a narrow panel", options, () =>
  withApp(async ({ page, host }) => {
    await page.goto(host.url);
    await page.locator("h1").waitFor();
    await show(page, "gaming");
    const panel = page.locator("[data-panel=\"turbo-boost\"]");
    for (const [width, side] of [[600, 148], [470, 128]]) {
      await panel.evaluate((section, px) => (section.style.width = `${px}px`), width);
      const [dial, box] = await panel
        .locator("[data-boost-gauge]")
        .evaluate((svg) => [svg.getBoundingClientRect(), svg.parentElement.getBoundingClientRect()].map((r) => r.toJSON()));
      assert.deepEqual([box.width, box.height], [side, side], `the box at ${width} px`);
      assert.deepEqual([dial.left, dial.top, dial.width, dial.height], [box.left, box.top, side, side], `the dial at ${width} px`);
    }
  }));
