// The scan page's memory card and system monitor, and the privacy page's memory purge and
// IP-mask notice, in Chromium against the real back end on a fresh simulated PC, whose
// system-info.json fixes the processors, memory, uptime and what a trim or a purge does.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, setState, waitUntil, withApp } from "./harness.mjs";

const MIB = 1024 ** 2;
const GIB = 1024 ** 3;
const options = { timeout: 90_000 };

// The simulated PC's system information, as its defaults, with `changes` laid over the top
// level. The file is written whole, so every field is given.
function systemInfo(changes = {}) {
  return {
    processors: { brand: "Zintrel Simulated 8-Core Processor", logical: 16, physical_cores: 8, load_percent: 12.5 },
    memory: { total_bytes: 16 * GIB, available_bytes: 9 * GIB },
    uptime_ms: 90_061_000,
    processes: [
      { id: 0, name: null, working_set_bytes: 8192, openable: false },
      { id: 4, name: null, working_set_bytes: 2 * MIB, openable: false },
      { id: 1040, name: "explorer.exe", working_set_bytes: 180 * MIB },
      { id: 2210, name: "browser.exe", working_set_bytes: 420 * MIB },
    ],
    trim_growth_bytes: 0,
    purge: { status: null, freed_bytes: 512 * MIB },
    ...changes,
  };
}

async function openPage(page, host, key) {
  await page.goto(host.url);
  await page.locator(`.nav-entry[data-page="${key}"]`).click();
  await page.locator(`[data-page-body="${key}"]`).waitFor();
}

const notices = (page) =>
  page.locator(".toast").evaluateAll((toasts) =>
    toasts.map((node) => [node.dataset.kind, node.querySelector(".toast-message")?.textContent]),
  );

test("a press of Free now during an automatic clean sends no second clean and shows no notice", options, () =>
  withApp(async ({ page, host, context }) => {
    await context.addInitScript(() => localStorage.setItem("zintrel-ram-auto", "10"));
    await page.clock.install({ time: new Date("2026-01-05T14:00:07") });
    // Each clean_ram the page sends is held at the page's door until the test lets it pass.
    const cleans = [];
    await page.route("**/__zintrel/invoke", (route) => {
      if (route.request().postDataJSON()?.command === "clean_ram") cleans.push(route);
      else return route.continue();
    });
    await openPage(page, host, "scan");
    const card = page.getByTestId("ram-cleaner");
    const status = card.getByTestId("ram-auto-status");
    await status.getByText("No automatic cleanup has run yet.").waitFor();
    assert.equal(await card.getByRole("button", { name: "Every 10 min" }).getAttribute("aria-pressed"), "true");

    // One interval and one check later the automatic clean starts and waits at the door.
    await page.clock.fastForward("10:15");
    await waitUntil(() => cleans.length > 0, "the automatic clean");
    assert.equal(cleans.length, 1);

    const button = card.getByRole("button", { name: "Free now" });
    await button.click();
    await button.and(page.locator(":not([disabled])")).waitFor();
    await page.waitForTimeout(300);
    assert.equal(cleans.length, 1);
    assert.deepEqual(await notices(page), []);
    assert.equal(await card.getByTestId("ram-outcome").count(), 0);

    // The automatic clean's outcome goes to the status line, never to a notice.
    await cleans[0].continue();
    await status.getByText(/^Last at .+: \d+\.\d (MB|GB) freed$/).waitFor();
    assert.deepEqual(await notices(page), []);
    assert.equal(cleans.length, 1);
  }));

test("a clean after which more memory is in use says the memory was already optimized", options, () =>
  withApp(async ({ page, host, problems }) => {
    await setState(host, "system-info", systemInfo({ trim_growth_bytes: GIB }));
    await openPage(page, host, "scan");
    const card = page.getByTestId("ram-cleaner");
    await card.getByRole("button", { name: "Free now" }).click();
    const outcome = card.getByTestId("ram-outcome");
    await outcome.waitFor();
    assert.match(await outcome.textContent(), /^Memory was already optimized\d+\.\d\d GB of 16\.00 GB in use$/);
    assert.deepEqual(await notices(page), [["success", "Memory was already optimized"]]);
    // The trace appears with the shell's second sample, its newest point on the right edge.
    const trace = card.locator(".ram-trace polyline");
    await trace.waitFor();
    assert.match(await trace.getAttribute("points"), /^(\d+\.\d,\d+\.\d )+560\.0,\d+\.\d$/);
    await screenshot(page, "scan-memory-card.png");
    assert.deepEqual(problems.errors, []);
  }));

test("the system monitor shows its gauges and an uptime past a day unwrapped", options, () =>
  withApp(async ({ page, host, problems }) => {
    await setState(
      host,
      "system-info",
      systemInfo({
        processors: { brand: "Zintrel Simulated 8-Core Processor", logical: 16, physical_cores: 8, load_percent: 100 },
        memory: { total_bytes: 16 * GIB, available_bytes: 6 * GIB },
      }),
    );
    await openPage(page, host, "scan");
    const monitor = page.getByTestId("system-monitor");
    const cpuText = monitor.locator('[data-gauge="CPU"] text');
    await cpuText.filter({ hasText: /^100%$/ }).waitFor();
    assert.equal(await monitor.locator(".system-monitor-uptime").textContent(), "Up for 25h 1m");
    assert.equal(await monitor.locator(".system-monitor-cpu").textContent(), "Zintrel Simulated 8-Core Processor");
    const gauges = await monitor.locator(".usage-gauge").evaluateAll((nodes) =>
      nodes.map((node) => [
        node.querySelector(".usage-gauge-label").textContent,
        node.querySelector(".usage-gauge-sublabel").textContent,
        node.querySelector("text").textContent,
        node.querySelector("[data-arc]").getAttribute("stroke"),
      ]),
    );
    assert.deepEqual(gauges.slice(0, 2), [
      ["CPU", "16 cores", "100%", "#f87171"],
      ["Memory", "10.0 / 16.0 GB", "63%", "#fbbf24"],
    ]);
    assert.equal(gauges[2][0], "Disk");
    assert.match(gauges[2][1], /^\d+\.\d \/ \d+\.\d GB$/);
    await screenshot(page, "scan-system-monitor.png");
    assert.deepEqual(problems.errors, []);
  }));

test("a purge after which less memory is free reports nothing freed, when elevated in process", options, () =>
  withApp(async ({ page, host, problems }) => {
    await setState(host, "elevation", { processes_start_elevated: true, consent: "accept" });
    await setState(
      host,
      "system-info",
      systemInfo({ memory: { total_bytes: 16 * GIB, available_bytes: 5000 * MIB }, purge: { status: null, freed_bytes: -100 * MIB } }),
    );
    await openPage(page, host, "privacy");
    const box = page.getByTestId("memory-purge");
    await box.getByRole("button", { name: "Purge memory" }).click();
    await box.getByTestId("purge-result").waitFor();
    assert.equal(await box.getByTestId("purge-result").textContent(), "Freed 0 MB — 4900 MB now free");
    assert.deepEqual(await notices(page), []);
    await screenshot(page, "privacy-zero-trace.png", { fullPage: false });
    assert.deepEqual(problems.errors, []);
  }));

test("a purge without administrator rights runs in the elevated instance and reports what it freed", options, () =>
  withApp(async ({ page, host }) => {
    await setState(host, "elevation", { processes_start_elevated: false, consent: "accept" });
    await setState(host, "system-info", systemInfo());
    await openPage(page, host, "privacy");
    const box = page.getByTestId("memory-purge");
    await box.getByRole("button", { name: "Purge memory" }).click();
    await box.getByTestId("purge-result").waitFor({ timeout: 30_000 });
    assert.equal(await box.getByTestId("purge-result").textContent(), "Freed 512 MB — 9728 MB now free");
    assert.deepEqual(await notices(page), []);
  }));

// A failed purge shows the back end's text as an error notice and no result line.
const failedPurges = [
  ["refused by Windows", { processes_start_elevated: true, consent: "accept" }, { status: 0xc0000061, freed_bytes: 0 },
    /^Windows refused the memory purge \(status 0xC0000061\)\. This needs administrator rights\.$/],
  ["declined at the administrator prompt", { processes_start_elevated: false, consent: "decline" }, { status: null, freed_bytes: 0 },
    /^elevation was cancelled or failed: .+/],
];
for (const [name, elevation, purge, text] of failedPurges) {
  test(`a purge ${name} shows the back end's text and no result`, options, () =>
    withApp(async ({ page, host }) => {
      await setState(host, "elevation", elevation);
      await setState(host, "system-info", systemInfo({ purge }));
      await openPage(page, host, "privacy");
      const box = page.getByTestId("memory-purge");
      const button = box.getByRole("button", { name: "Purge memory" });
      await button.click();
      await page.locator(".toast-message", { hasText: text }).waitFor();
      const shown = await notices(page);
      assert.equal(shown.length, 1);
      assert.equal(shown[0][0], "error");
      assert.match(shown[0][1], text);
      assert.equal(await box.getByTestId("purge-result").count(), 0);
      await button.and(page.locator(":not([disabled])")).waitFor();
    }));
}

test("the privacy page opens with the purge, closes its cards with the IP-mask notice, whose Learn more explains as an error", options, () =>
  withApp(async ({ page, host }) => {
    await openPage(page, host, "privacy");
    await page.locator(".tweak-card").first().waitFor();
    const order = await page.locator('[data-page-body="privacy"]').evaluate((body) =>
      [...body.querySelectorAll('[data-testid="zero-trace"], .tweak-card, [data-testid="ip-mask"]')].map((node) =>
        node.dataset.testid ?? "card",
      ),
    );
    assert.equal(order[0], "zero-trace");
    assert.equal(order.at(-1), "ip-mask");
    assert.ok(order.slice(1, -1).length > 0 && order.slice(1, -1).every((item) => item === "card"));

    await page.getByTestId("ip-mask").getByRole("button", { name: "Learn more" }).click();
    const explainer =
      "Real IP masking needs a dedicated VPN backend (server + protocol). It isn't connected yet — this is only a preview of the feature.";
    await page.locator(".toast-message", { hasText: explainer }).waitFor();
    assert.deepEqual(await notices(page), [["error", explainer]]);
  }));
