// The drive tools, the DNS flush and the system repair against the real back end on a
// simulated PC whose tools print their progress slowly enough to be watched.
import assert from "node:assert/strict";
import { test } from "node:test";
import { assertClean, screenshot, setState, withApp } from "./harness.mjs";

const GiB = 2 ** 30;

// Unless `elevated`, the window application is not elevated: the tools run in the elevated
// instance, whose progress reaches the page through the hand-over file the application polls
// every 300 ms. An elevated application runs them itself and sends every record as it comes.
async function slowElevatedPc(host, { delayMs, steps, dism = {}, ipconfig = {}, elevated = false }) {
  await setState(host, "elevation", { processes_start_elevated: elevated, consent: "accept" });
  await setState(host, "maintenance-tools", {
    delay_ms: delayMs,
    progress_steps: steps,
    defrag: { exit_code: 0 },
    dism: {
      CheckHealth: "healthy",
      ScanHealth: "healthy",
      RestoreHealth: "repaired",
      StartComponentCleanup: "completed",
      ...dism,
    },
    sfc: { verdict: "healthy" },
    ipconfig: { flush_fails: false, ...ipconfig },
  });
}

async function openPage(page, host, label) {
  await page.goto(host.url, { waitUntil: "load" });
  await page.locator(".nav-entry", { hasText: label }).click();
}

test("the drive tools list the drives and show a secure defragmentation's live progress", { timeout: 120_000 }, () =>
  withApp(async ({ page, host, problems }) => {
    await slowElevatedPc(host, { delayMs: 400, steps: 8 });
    await setState(host, "drives", {
      volumes: [
        { mount_point: "D:\\", kind: "hdd", total_bytes: 1000 * GiB, free_bytes: 600 * GiB, removable: false, health: "Warning" },
        { mount_point: "C:\\", kind: "ssd", total_bytes: 476 * GiB, free_bytes: 200 * GiB, removable: false, health: "Healthy" },
        { mount_point: "E:\\", kind: "hdd", total_bytes: 64 * GiB, free_bytes: 60 * GiB, removable: true, health: "Healthy" },
      ],
    });
    await openPage(page, host, "Maintenance");

    const tools = page.getByTestId("drive-tools");
    const choices = tools.locator(".drive-choice");
    await choices.first().waitFor();
    // The system drive first and picked; the removable one is not listed.
    assert.deepEqual(await choices.allTextContents(), [
      "C: · SSD · 200.00 GB free",
      "D: · HDD · 600.00 GB free",
    ]);
    assert.equal(await choices.first().getAttribute("aria-pressed"), "true");
    await tools.locator(".disk-health-status", { hasText: "Healthy" }).waitFor();

    await choices.nth(1).click();
    await tools.locator(".disk-health-status", { hasText: "Warning" }).waitFor();
    const card = page.getByTestId("secure-defrag");
    await card.getByText("This drive is mechanical: a real defragmentation pass will run.").waitFor();
    assert.equal(await card.locator(".defrag-chip").textContent(), "D: · HDD");

    await card.getByRole("button", { name: "Start" }).click();
    // A bar at a percentage Windows printed, for one pass or the other; label and bar are read
    // together, as the next record may change both at any moment.
    const shown = await page.waitForFunction(
      () => {
        const label = document.querySelector(".defrag-progress-label")?.textContent ?? "";
        const width = document.querySelector(".defrag-bar")?.style.width;
        return /^(Analysing|Optimising) · \d+%$/.test(label) && { label, width };
      },
      null,
      { timeout: 30_000 },
    );
    const { label, width } = await shown.jsonValue();
    assert.match(width, /^\d+%$/);
    assert.match(label, new RegExp(`· ${width}$`));
    await screenshot(page, "disk-tools-secure-defrag.png");

    await card.getByText("Defragmentation complete.").waitFor({ timeout: 60_000 });
    assert.equal(await card.getByTestId("defrag-progress").count(), 0);
    await card.getByText("Analysis report").click();
    await card.getByText("You do not need to defragment this volume.").waitFor();
    await page.locator(".toast[data-kind='success']").first().waitFor();

    assertClean(problems);
  }),
);

test("the DNS flush card reports a flush and passes a failure on unchanged", { timeout: 90_000 }, () =>
  withApp(async ({ page, host, problems }) => {
    await slowElevatedPc(host, { delayMs: 20, steps: 2 });
    await openPage(page, host, "Maintenance");
    const card = page.getByTestId("dns-flush");
    await card.getByRole("button", { name: "Flush now" }).click();
    await page.locator(".toast[data-kind='success']", { hasText: "DNS cache flushed." }).waitFor();

    await slowElevatedPc(host, { delayMs: 20, steps: 2, ipconfig: { flush_fails: true } });
    await card.getByRole("button", { name: "Flush now" }).click();
    const error = page.locator(".toast[data-kind='error']");
    await error.waitFor();
    assert.match(await error.textContent(), /^ipconfig reported an error: /);
    assert.equal(await card.getByRole("button", { name: "Flush now" }).isEnabled(), true);

    assert.deepEqual(problems.violations, []);
    assert.deepEqual(problems.failedRequests, []);
    // The shell hands error notices to the page's error reporting too.
    assert.deepEqual(problems.errors, [`Error: ${await error.textContent()}`]);
  }),
);

test("the repair panel shows the steps, the progress and an estimate from earlier runs", { timeout: 150_000 }, () =>
  withApp(async ({ page, host, problems }) => {
    // The quick read prints no percentages; the scan prints ten, 1.5 s apart, so it ends before
    // its own speed counts (20 s) and only the stored durations shape the estimate. The quick
    // read ends within one poll of the hand-over file, so the page is elevated here to see its
    // records and time it.
    await slowElevatedPc(host, { delayMs: 1500, steps: 10, dism: { ScanHealth: "repairable" }, elevated: true });
    // Earlier runs took 1 min for the quick read and 3 min for the scan (defaults 15 s, 6 min),
    // stored before the page's script runs.
    await page.addInitScript(() =>
      localStorage.setItem(
        "zintrel.repair.stepDurations",
        JSON.stringify({ quick: [50_000, 70_000], scan: [180_000] }),
      ),
    );
    await openPage(page, host, "PC Health");

    const panel = page.getByTestId("system-repair");
    await panel.getByRole("button", { name: "Check integrity" }).click();
    await panel.getByText("Step 2 of 2").waitFor({ timeout: 30_000 });
    assert.equal(await panel.locator(".repair-segment").first().getAttribute("data-state"), "done");
    const active = panel.locator(".repair-segment[data-state='active']");
    assert.equal(await active.locator(".repair-segment-label").textContent(), "Checking the component store");
    // The step's time left from its stored 3 min, the job's from 1 min + 3 min gliding down.
    await page.waitForFunction(
      () => {
        const sub = document.querySelector(".repair-segment[data-state='active'] .repair-segment-sub")?.textContent;
        const left = document.querySelectorAll(".repair-figure")[1]?.querySelector(".repair-figure-value")?.textContent;
        return sub === "~3 min" && /^~[34] min$/.test(left ?? "");
      },
      null,
      { timeout: 15_000 },
    );

    await page.waitForFunction(
      () => /^\d+%$/.test(document.querySelector("[data-testid='repair-percent']")?.textContent ?? ""),
      null,
      { timeout: 30_000 },
    );
    const bar = panel.getByRole("progressbar");
    assert.ok(Number(await bar.getAttribute("aria-valuenow")) >= 1);
    await screenshot(page, "repair-panel-running.png");

    await panel.getByText("Damage found, and it can be repaired").waitFor({ timeout: 90_000 });
    await panel.getByRole("button", { name: "Yes, repair now" }).waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("zintrel.repair.stepDurations")));
    assert.equal(stored.quick.length, 3);
    assert.equal(stored.scan.length, 2);
    assert.ok(stored.quick[2] > 0 && stored.scan[1] > 0);

    assertClean(problems);
  }),
);
