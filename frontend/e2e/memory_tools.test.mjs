// The scan page's memory card and system monitor, and the privacy page's memory purge and
// IP-mask notice, in Chromium on a fresh simulated PC. Commands whose figures a test must fix
// (a clean that frees nothing, a purge after which less is free, a long uptime) are answered
// by the test at the page's door; every other call goes to the real back end.
import assert from "node:assert/strict";
import { test } from "node:test";
import { screenshot, withApp } from "./harness.mjs";

const GIB = 1024 ** 3;
const options = { timeout: 90_000 };

/**
 * Answers the named commands in the page itself: each answer is a function of the call's
 * arguments giving { ok, value } (it may wait). Every other call passes to the back end.
 */
async function answerCommands(page, answers) {
  const counts = {};
  await page.route("**/__zintrel/invoke", async (route) => {
    const { command, args } = route.request().postDataJSON() ?? {};
    counts[command] = (counts[command] ?? 0) + 1;
    const answer = answers[command];
    if (answer === undefined) return route.continue();
    const reply = await answer(args ?? {});
    await route.fulfill({ contentType: "application/json", body: JSON.stringify(reply) });
  });
  return counts;
}

function held() {
  let release;
  const reply = new Promise((resolve) => (release = resolve));
  return { reply, release };
}

const cleanResult = (freed) => ({
  freed_bytes: freed,
  trimmed_processes: 40,
  skipped_processes: 6,
  ram_used_before: 6 * GIB + freed,
  ram_used_after: 6 * GIB,
  ram_total: 16 * GIB,
});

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
    const automatic = held();
    const counts = await answerCommands(page, { clean_ram: () => automatic.reply });
    await openPage(page, host, "scan");
    const card = page.getByTestId("ram-cleaner");
    const status = card.getByTestId("ram-auto-status");
    await status.getByText("No automatic cleanup has run yet.").waitFor();
    assert.equal(await card.getByRole("button", { name: "Every 10 min" }).getAttribute("aria-pressed"), "true");

    // One interval and one check later the automatic clean starts, and its reply is held.
    await page.clock.fastForward("10:15");
    for (let i = 0; i < 100 && !counts.clean_ram; i += 1) await page.waitForTimeout(50);
    assert.equal(counts.clean_ram, 1);

    await card.getByRole("button", { name: "Free now" }).click();
    await card.getByRole("button", { name: "Free now" }).and(page.locator(":not([disabled])")).waitFor();
    await page.waitForTimeout(300);
    assert.equal(counts.clean_ram, 1);
    assert.deepEqual(await notices(page), []);
    assert.equal(await card.getByTestId("ram-outcome").count(), 0);

    // The automatic clean's own outcome goes to the status line, never to a notice.
    automatic.release({ ok: true, value: cleanResult(256 * 1024 * 1024) });
    await status.getByText(/^Last at .+: 256\.0 MB freed$/).waitFor();
    assert.deepEqual(await notices(page), []);
    assert.equal(counts.clean_ram, 1);
  }));

test("a clean that frees nothing says the memory was already optimized", options, () =>
  withApp(async ({ page, host, problems }) => {
    await answerCommands(page, { clean_ram: () => ({ ok: true, value: cleanResult(0) }) });
    await openPage(page, host, "scan");
    const card = page.getByTestId("ram-cleaner");
    await card.getByRole("button", { name: "Free now" }).click();
    await card.getByTestId("ram-outcome").getByText("Memory was already optimized").waitFor();
    assert.equal(await card.getByTestId("ram-outcome").textContent(), "Memory was already optimized6.00 GB of 16.00 GB in use");
    assert.deepEqual(await notices(page), [["success", "Memory was already optimized"]]);
    await screenshot(page, "scan-memory-card.png");
    assert.deepEqual(problems.errors, []);
  }));

test("the system monitor shows the reply's gauges and an uptime past a day unwrapped", options, () =>
  withApp(async ({ page, host, problems }) => {
    const stats = {
      cpu_usage: 100.4, cpu_name: "Simulated Processor 8-Core", cpu_cores: 8,
      ram_used: 7.9 * GIB, ram_total: 15.9 * GIB, disk_used: 0, disk_total: 0,
      os_name: "Windows 11 Pro", uptime_secs: 90061,
    };
    await answerCommands(page, { system_stats: () => ({ ok: true, value: stats }) });
    await openPage(page, host, "scan");
    const monitor = page.getByTestId("system-monitor");
    await monitor.locator(".system-monitor-uptime", { hasText: "Up for 25h 1m" }).waitFor();
    assert.equal(await monitor.locator(".system-monitor-uptime").textContent(), "Up for 25h 1m");
    const gauges = await monitor.locator(".usage-gauge").evaluateAll((nodes) =>
      nodes.map((node) => [
        node.querySelector(".usage-gauge-label").textContent,
        node.querySelector(".usage-gauge-sublabel").textContent,
        node.querySelector("text").textContent,
        node.querySelector("[data-arc]").getAttribute("stroke"),
      ]),
    );
    assert.deepEqual(gauges, [
      ["CPU", "8 cores", "100%", "#f87171"],
      ["Memory", "7.9 / 15.9 GB", "50%", "#34d399"],
      ["Disk", "0.0 / 0.0 GB", "0%", "#34d399"],
    ]);
    await screenshot(page, "scan-system-monitor.png");
    assert.deepEqual(problems.errors, []);
  }));

test("a purge after which less memory is free reports nothing freed", options, () =>
  withApp(async ({ page, host, problems }) => {
    await answerCommands(page, {
      purge_standby_memory: () => ({ ok: true, value: { free_before_mb: 5000, free_after_mb: 4900 } }),
    });
    await openPage(page, host, "privacy");
    const box = page.getByTestId("memory-purge");
    await box.getByRole("button", { name: "Purge memory" }).click();
    await box.getByTestId("purge-result").waitFor();
    assert.equal(await box.getByTestId("purge-result").textContent(), "Freed 0 MB — 4900 MB now free");
    assert.deepEqual(await notices(page), []);
    await screenshot(page, "privacy-zero-trace.png", { fullPage: false });
    assert.deepEqual(problems.errors, []);
  }));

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
