// The health score panel in Chromium on a fresh simulated PC: the staged loading view on a
// virtual clock, the gauge, what moved after a tweak was applied, the trend, and the baseline
// runs compared. The page's health_report replies are recorded as the host sends them, so the
// page can be checked against the numbers it was given.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { call, screenshot, withApp } from "./harness.mjs";

const verdictFor = (score) =>
  score >= 85 ? "EXCELLENT" : score >= 65 ? "GOOD" : score >= 45 ? "FAIR" : "NEEDS WORK";

// `reports(n)` resolves with the first `n` health_report replies the page has received; the
// calls themselves go to the host untouched.
function recordHealthReports(page) {
  const replies = [];
  const waiters = [];
  page.on("response", async (response) => {
    const request = response.request();
    if (!request.url().endsWith("/__zintrel/invoke") || request.method() !== "POST") return;
    if (request.postDataJSON()?.command !== "health_report") return;
    // A reply that cannot be read is not recorded, and the wait for it fails the test.
    const body = await response.json().catch(() => null);
    if (!body?.ok) return;
    replies.push(body.value);
    for (const waiter of waiters.splice(0)) waiter();
  });
  return {
    reports: async (n) => {
      while (replies.length < n) await new Promise((resolve) => waiters.push(resolve));
      return replies.slice(0, n);
    },
  };
}

async function dataFolder(appData) {
  const folder = join(appData, "com.oskel.zintrel-app");
  await mkdir(folder, { recursive: true });
  return folder;
}

test("the score loads in four stages, then shows what a tweak moved and how the baselines compare", { timeout: 120_000 }, () =>
  withApp(async ({ page, host, problems, appData }) => {
    const folder = await dataFolder(appData);
    const runs = [
      { ts: 1_765_000_000, cpuScore: 1000, memoryTouchMs: 1000, diskWriteMs: 1000, diskRandomReadMs: 0 },
      { ts: 1_765_000_600, cpuScore: 1005, memoryTouchMs: 1004, diskWriteMs: 995, diskRandomReadMs: 7 },
    ];
    await writeFile(join(folder, "baseline-history.jsonl"), runs.map((run) => `${JSON.stringify(run)}\n`).join(""));
    const health = recordHealthReports(page);

    await page.clock.install();
    await page.goto(host.url);
    await page.locator('.nav-entry[data-page="health"]').click();
    const panel = page.getByTestId("health-panel");
    const start = panel.getByRole("button", { name: "Compute health score" });
    await start.waitFor();
    await page.clock.pauseAt(Date.now() + 60_000);

    const stages = () => panel.locator(".health-stages li").evaluateAll((lines) => lines.map((li) => li.dataset.state));
    const gauge = panel.locator(".health-gauge");
    await start.click();
    assert.deepEqual(await stages(), ["active", "pending", "pending", "pending"]);
    // The reply is in the page well before the minimum time runs out on the stopped clock.
    const [first] = await health.reports(1);
    await page.waitForTimeout(300);
    const timeline = [
      [419, ["active", "pending", "pending", "pending"]],
      [420, ["done", "active", "pending", "pending"]],
      [1259, ["done", "done", "active", "pending"]],
      [1260, ["done", "done", "done", "active"]],
      [1899, ["done", "done", "done", "active"]],
    ];
    let now = 0;
    for (const [at, states] of timeline) {
      await page.clock.runFor(at - now);
      now = at;
      assert.deepEqual(await stages(), states, `at ${at} ms`);
      assert.equal(await gauge.count(), 0, `at ${at} ms`);
    }
    assert.equal(await panel.getByText("Scoring").count(), 1);
    await page.clock.runFor(1);
    await gauge.waitFor();
    await page.clock.resume();

    assert.equal(await gauge.getAttribute("aria-label"), `${first.report.overall} / 100`);
    assert.equal(await gauge.locator(".health-gauge-verdict").textContent(), verdictFor(first.report.overall));
    assert.equal(first.comparison, null);
    await panel.getByText("First measurement recorded. Run it again after a change to see what moved.").waitFor();

    const cell = (metric, part) => panel.locator(`[data-metric="${metric}"] .health-baseline-${part}`);
    const cells = async (metric) => [
      await cell(metric, "value").textContent(),
      await cell(metric, "change").textContent(),
      await cell(metric, "change").getAttribute("data-good"),
    ];
    await cell("cpuScore", "value").waitFor();
    assert.deepEqual(await cells("cpuScore"), ["1005", "+1%", "true"]);
    assert.deepEqual(await cells("memoryTouchMs"), ["1004 ms", "=", "true"]);
    assert.deepEqual(await cells("diskWriteMs"), ["995 ms", "-1%", "true"]);
    assert.deepEqual(await cells("diskRandomReadMs"), ["7 ms", "", null]);

    await call(host, "apply_tweak", { id: "menu_show_delay" });
    await panel.getByRole("button", { name: "Recompute" }).click();
    const [, second] = await health.reports(2);
    assert.ok(second.comparison.delta > 0, JSON.stringify(second.comparison));
    await panel.locator(".health-change-pill").waitFor();
    assert.equal(await panel.locator(".health-change-pill").textContent(), `+${second.comparison.delta} since your last check`);

    const why = panel.getByRole("button", { name: /Why the score changed/ });
    assert.equal(await why.getAttribute("aria-expanded"), "false");
    await why.click();
    const reason = panel.locator('.health-why-reason[data-factor="resp_menu_delay"]');
    assert.equal(await reason.textContent(), "Menu delay minimized·not applied→applied");
    const points = await panel.locator(".health-trend polyline").getAttribute("points");
    assert.equal(points.split(" ").length, 2);
    await screenshot(page, "health-panel-change.png");

    assert.deepEqual(problems.violations, []);
    assert.deepEqual(problems.errors, []);
  }),
);
