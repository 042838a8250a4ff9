// The scan page's advisor, dashboard tiles and quick scan in Chromium against the real back end
// on a fresh simulated PC: a desktop with an SSD on build 22631 unless a test sets the PC's
// chassis or system disk before the page first asks (the profile is kept for the host's life).
import assert from "node:assert/strict";
import { appendFile, mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { call, recordToasts, replaceFile, screenshot, toastsShown, withApp } from "./harness.mjs";

const options = { timeout: 120_000 };
const GIB = 1024 ** 3;
const RECOMMENDED = ["power_plan_performance", "disable_power_throttling", "hardware_gpu_scheduling", "disable_startup_delay"];

async function setState(host, name, state) {
  const folder = join(host.simRoot, "state");
  await mkdir(folder, { recursive: true });
  await replaceFile(join(folder, `${name}.json`), state);
}

async function patchMachine(host, changes) {
  const path = join(host.simRoot, "state", "machine.json");
  const machine = JSON.parse(await readFile(path, "utf8"));
  await replaceFile(path, { ...machine, ...changes });
}

// The system disk as the default PC has it, with `changes` laid over it.
async function setSystemDisk(host, changes) {
  await setState(host, "drives", {
    volumes: [{ mount_point: "C:\\", kind: "ssd", total_bytes: 476 * GIB, free_bytes: 200 * GIB, removable: false, health: "Healthy", ...changes }],
  });
}

// The commands the page sends, in order.
function recordCommands(page) {
  const commands = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/__zintrel/invoke")) commands.push(request.postDataJSON()?.command);
  });
  return commands;
}

// Answers `command` with a failure carrying `text` while `when()` holds; every other call
// goes on to the routes set before, and so to the back end.
async function failCommand(page, command, text, when = () => true) {
  await page.route("**/__zintrel/invoke", (route) => {
    if (route.request().postDataJSON()?.command === command && when()) {
      return route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: false, value: text }) });
    }
    return route.fallback();
  });
}

async function openScan(page, host) {
  await page.goto(host.url);
  await page.locator('.nav-entry[data-page="scan"]').click();
  await page.locator('[data-page-body="scan"]').waitFor();
  return page.locator("#scan-results [data-testid='scan-panel']");
}

// Starts a scan and waits for its results; answers how long the panel was in its scanning
// phase, timed in the page by the changes of its phase attribute.
// Scans; gives the time from the click to the results. The minimum time runs from the click: the
// scanning phase shows once it is rendered, which on a loaded machine can come later.
async function scan(page, panel) {
  await panel.evaluate((node) => {
    window.__phases = [];
    node.ownerDocument.addEventListener("click", () => window.__phases.push(["click", performance.now()]), {
      capture: true,
      once: true,
    });
    new MutationObserver(() => window.__phases.push([node.dataset.phase, performance.now()])).observe(node, {
      attributes: true,
      attributeFilter: ["data-phase"],
    });
  });
  await panel.getByRole("button", { name: "SCAN" }).click();
  await panel.and(page.locator('[data-phase="results"]')).waitFor({ timeout: 30_000 });
  const phases = await page.evaluate(() => window.__phases);
  assert.deepEqual(phases.map(([phase]) => phase), ["click", "scanning", "results"]);
  return phases[2][1] - phases[0][1];
}

const groupLabels = (panel) => panel.locator(".scan-group-label").allTextContents();
const findingIds = (panel, group) =>
  panel.locator(`.scan-group[data-group="${group}"] .scan-finding`).evaluateAll((rows) => rows.map((row) => row.dataset.finding));

test("the default PC's scan offers four recommended tweaks, applies them and measures before and after", options, () =>
  withApp(async ({ page, host, context, problems }) => {
    await recordToasts(context);
    const commands = recordCommands(page);
    const panel = await openScan(page, host);
    const strip = panel.locator(".machine-strip");
    assert.equal(await strip.locator(".machine-strip-title").textContent(), "This PC");
    const chips = await strip.locator("li").allTextContents();
    assert.ok(chips.includes("SSD") && chips.includes("Desktop"), chips.join(", "));
    await panel.getByText("Each item is judged against the hardware above, not against a fixed list.").waitFor();
    assert.equal(await panel.locator(".scan-last").textContent(), "No completed scan yet");

    assert.ok((await scan(page, panel)) >= 4200, "scanning for the whole minimum time");
    assert.equal(await panel.locator(".scan-headline h3").textContent(), "13 worth fixing on this PC");
    assert.deepEqual(await groupLabels(panel), ["Recommended for this PC · 4", "Optional · 9"]);
    assert.deepEqual((await findingIds(panel, "recommended")).sort(), [...RECOMMENDED].sort());
    assert.equal(await panel.locator('[data-finding="turbo_boost"]').count(), 0);
    assert.match(await panel.locator(".scan-last").textContent(), /^Last scan: .+/);
    await screenshot(page, "scan-results.png");

    const sent = commands.length;
    await panel.getByRole("button", { name: "Apply the 4 recommended" }).click();
    await panel.and(page.locator('[data-phase="done"]')).waitFor({ timeout: 60_000 });
    const fixCalls = commands
      .slice(sent)
      .filter((command) => ["run_baseline", "apply_tweaks", "list_tweaks", "list_cleanup_targets", "run_cleanup"].includes(command));
    assert.deepEqual(fixCalls, ["run_baseline", "apply_tweaks", "list_tweaks", "list_cleanup_targets", "run_baseline"]);
    const applied = (await call(host, "list_tweaks")).filter((tweak) => tweak.applied).map((tweak) => tweak.id);
    assert.deepEqual(applied.filter((id) => RECOMMENDED.includes(id)).sort(), [...RECOMMENDED].sort());

    assert.equal(await panel.locator(".scan-done p").textContent(), "4 optimizations applied. Your PC is all set.");
    const rows = await panel.locator(".scan-baseline-table tr").evaluateAll((trs) =>
      trs.map((tr) => [tr.querySelector("th").textContent, tr.querySelector(".scan-baseline-change").textContent]),
    );
    assert.deepEqual(rows.map(([label]) => label), ["CPU", "Memory touch", "Disk write", "Disk random read"]);
    for (const [, change] of rows) assert.match(change, /^(=|[+-]\d+%|)$/);
    assert.deepEqual(await toastsShown(page), [["success", "4 issues fixed."]]);
    await screenshot(page, "scan-done.png");
    assert.deepEqual(problems.errors, []);
  }));

test("with the administrator prompt declined the launcher's text is a toast and only two count", options, () =>
  withApp(async ({ page, host, context, problems }) => {
    await setState(host, "elevation", { processes_start_elevated: false, consent: "decline" });
    await recordToasts(context);
    const panel = await openScan(page, host);
    await scan(page, panel);
    await panel.getByRole("button", { name: "Apply the 4 recommended" }).click();
    await panel.and(page.locator('[data-phase="done"]')).waitFor({ timeout: 60_000 });
    assert.equal(await panel.locator(".scan-done p").textContent(), "2 optimizations applied. Your PC is all set.");
    const [declined, ...rest] = await toastsShown(page);
    assert.equal(declined[0], "error");
    assert.match(declined[1], /^elevation was cancelled or failed: /);
    assert.deepEqual(rest, [["success", "2 issues fixed."]]);
    // An error toast also goes to the web view's error reporting.
    assert.deepEqual(problems.errors, [`Error: ${declined[1]}`]);
  }));

test("on a laptop with NVMe the advice against keeps three findings out of select all", options, () =>
  withApp(async ({ page, host }) => {
    await patchMachine(host, { chassis: 31 });
    await setSystemDisk(host, { bus_type: 17 });
    const panel = await openScan(page, host);
    // The strip comes whole with the profile; wait for it before reading its chips.
    await panel.locator(".machine-strip-title").waitFor();
    const chips = await panel.locator(".machine-strip li").allTextContents();
    assert.ok(chips.includes("NVMe") && chips.includes("Laptop"), chips.join(", "));
    await scan(page, panel);
    await panel.getByRole("button", { name: "Select all" }).click();
    await panel.getByRole("button", { name: "Deselect all" }).waitFor();
    const against = panel.locator('.scan-group[data-group="notrecommended"] .scan-finding');
    assert.equal(await against.count(), 3);
    assert.deepEqual(await against.locator("input").evaluateAll((boxes) => boxes.map((box) => box.checked)), [false, false, false]);
    const battery = "Not recommended on this PC — this PC is a laptop: it costs more battery than it gives back";
    assert.equal(await against.locator(".advice-line", { hasText: battery }).count(), 2);
    const others = panel.locator('.scan-group:not([data-group="notrecommended"]) .scan-finding input');
    assert.ok((await others.evaluateAll((boxes) => boxes.map((box) => box.checked))).every(Boolean));
    await screenshot(page, "scan-laptop.png");
  }));

test("on a PC with a hard disk the advisor offers the search service with its reason", options, () =>
  withApp(async ({ page, host }) => {
    await setSystemDisk(host, { kind: "hdd" });
    await openScan(page, host);
    const card = page.getByTestId("advisor-card");
    await card.and(page.locator('[data-tweak-id="disable_windows_search_service"]')).waitFor();
    assert.equal(await card.locator(".advisor-why").textContent(), "the system disk is mechanical, so background indexing is genuinely felt");
    assert.equal(await card.locator(".advisor-confidence").textContent(), "High confidence — based on this PC's hardware");
    await screenshot(page, "scan-advisor.png", { fullPage: false });
  }));

test("failed calls: a partial scan, a failed scan that keeps the last line, a failed cleanup", options, () =>
  withApp(async ({ page, host, context }) => {
    await recordToasts(context);
    let failLists = false;
    await failCommand(page, "advise_tweaks", "advice unavailable");
    await failCommand(page, "list_tweaks", "store unavailable", () => failLists);
    await failCommand(page, "run_cleanup", "the temporary folder could not be read");
    const panel = await openScan(page, host);
    await scan(page, panel);
    assert.equal(await panel.locator(".scan-partial").textContent(), "Partial results: some checks are unavailable.");
    assert.deepEqual(await groupLabels(panel), []);
    assert.equal(await panel.getByRole("button", { name: "Apply the 0 recommended" }).isDisabled(), true);
    const lastLine = await panel.locator(".scan-last").textContent();

    // A cleanup target the back end cannot run is one error toast and is not counted.
    await panel.locator('[data-finding="network_latency"]').click();
    await panel.locator('[data-finding="temp_cleanup"]').click();
    await panel.getByRole("button", { name: "Apply selected (2)" }).click();
    await panel.and(page.locator('[data-phase="done"]')).waitFor({ timeout: 60_000 });
    assert.equal(await panel.locator(".scan-done p").textContent(), "1 optimizations applied. Your PC is all set.");
    assert.deepEqual(await toastsShown(page), [
      ["error", "the temporary folder could not be read"],
      ["success", "1 issues fixed."],
    ]);

    failLists = true;
    await panel.getByRole("button", { name: "Scan again" }).click();
    await panel.getByRole("button", { name: "SCAN" }).click();
    await panel.and(page.locator('[data-phase="idle"]')).waitFor();
    assert.deepEqual((await toastsShown(page)).at(-1), ["error", "Scan failed. Please try again."]);
    assert.equal(await panel.locator(".scan-last").textContent(), lastLine);
  }));

test("a stored scan time in the future reads as no completed scan", options, () =>
  withApp(async ({ page, host, context }) => {
    await context.addInitScript(() =>
      localStorage.setItem("zintrel-last-scan-v1", JSON.stringify({ at: Date.now() + 86_400_000, partial: false })),
    );
    const panel = await openScan(page, host);
    assert.equal(await panel.locator(".scan-last").textContent(), "No completed scan yet");
  }));

test("the dashboard tiles: a drive almost full, a long uptime, the five newest actions, the two links", options, () =>
  withApp(async ({ page, host, appData }) => {
    await setSystemDisk(host, { total_bytes: 100 * GIB, free_bytes: 10 * GIB });
    await setState(host, "system-info", {
      processors: { brand: "Zintrel Simulated 8-Core Processor", logical: 16, physical_cores: 8, load_percent: 12.5 },
      memory: { total_bytes: 16 * GIB, available_bytes: 9 * GIB },
      uptime_ms: 604_800_000,
      processes: [],
      trim_growth_bytes: 0,
      purge: { status: null, freed_bytes: 0 },
    });
    const folder = join(appData, "com.oskel.zintrel-app");
    await mkdir(folder, { recursive: true });
    const now = Math.floor(Date.now() / 1000);
    const entries = Array.from({ length: 12 }, (_, i) => ({
      ts: now - 3600 + i,
      action: i === 11 ? "memory-purge" : "tweak-applied",
      target: `target ${i}`,
      elevated: false,
      success: i !== 10,
    }));
    await appendFile(join(folder, "audit-log.jsonl"), entries.map((entry) => `${JSON.stringify(entry)}\n`).join(""));

    await openScan(page, host);
    const dashboard = page.getByTestId("scan-dashboard");
    const almostFull = dashboard.locator(".dash-almost-full");
    await almostFull.waitFor();
    assert.equal(await almostFull.textContent(), "Almost full");
    assert.equal(await almostFull.evaluate((node) => getComputedStyle(node).color), "rgb(251, 191, 36)");
    assert.equal(await dashboard.locator('.dash-bar-fill').first().getAttribute("data-colour"), "amber");
    await dashboard.getByText("7d 0h").waitFor();
    await dashboard.getByText("This PC hasn't restarted in a while.", { exact: false }).waitFor();
    const rows = dashboard.locator(".dash-history-row");
    await rows.first().waitFor();
    assert.deepEqual(await rows.locator(".dash-history-action").allTextContents(), [
      "memory-purge",
      "Tweak applied",
      "Tweak applied",
      "Tweak applied",
      "Tweak applied",
    ]);
    assert.deepEqual(await rows.locator(".dash-history-mark").allTextContents(), ["✓", "✗", "✓", "✓", "✓"]);
    await screenshot(page, "scan-dashboard.png");

    await dashboard.getByRole("button", { name: "Manage →" }).first().click();
    await page.locator('[data-page-body="manutenzione"]').waitFor();
    await page.locator('.nav-entry[data-page="scan"]').click();
    await page.getByTestId("scan-dashboard").getByRole("button", { name: "Manage →" }).nth(1).click();
    await page.locator('[data-page-body="startup"]').waitFor();
  }));
