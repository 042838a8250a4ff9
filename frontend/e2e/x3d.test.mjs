// The gaming page's 3D V-Cache panel in Chromium against the real back end on a fresh simulated
// PC: the panel for each cache layout, and a process pinned to the die with the larger cache and
// given back every core, on a 64-thread processor whose cache die holds processor 63.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { assertClean, screenshot, setState, withApp } from "./harness.mjs";

const MIB = 1024 ** 2;
const GIB = 1024 ** 3;
const LOW_DIE = 0xffff_ffffn;
const TOP_DIE = 0xffff_ffff_0000_0000n;
const options = { timeout: 120_000 };

const l3 = (size_bytes, mask) => ({ level: 3, size_bytes, mask, group: 0 });

function systemInfo(caches, processes = []) {
  return {
    processors: { brand: "Zintrel Simulated 32-Core Processor", logical: 64, physical_cores: 32, load_percent: 12.5, caches },
    memory: { total_bytes: 64 * GIB, available_bytes: 40 * GIB },
    uptime_ms: 90_061_000,
    processes: [{ id: 4, name: null, working_set_bytes: 1024, openable: false }, ...processes],
    trim_growth_bytes: 0,
    purge: { status: null, freed_bytes: 0 },
  };
}

// The panel reads the report each time the page is shown.
async function openGaming(page) {
  await page.locator('.nav-entry[data-page="privacy"]').click();
  await page.locator('.nav-entry[data-page="gaming"]').click();
  const panel = page.locator('[data-panel="x3d"]');
  await panel.waitFor();
  return panel;
}

test("the panel shows each cache layout with its note and no process list", options, () =>
  withApp(async ({ page, host, problems }) => {
    const cases = [
      [[l3(32 * MIB, LOW_DIE)], "single_die", ["32 MB L3"], /single die/],
      [[l3(32 * MIB, LOW_DIE), l3(32 * MIB, TOP_DIE)], "uniform_cache", ["32 MB L3", "32 MB L3"], /same amount of L3/],
      [[], "unavailable", [], /no cache layout/],
    ];
    await page.goto(host.url);
    for (const [caches, status, dies, note] of cases) {
      await setState(host, "system-info", systemInfo(caches));
      const panel = await openGaming(page);
      assert.equal(await panel.getAttribute("data-status"), status);
      assert.deepEqual(await panel.locator("[data-die-cache]").allTextContents(), dies);
      assert.equal(await panel.locator("[data-vcache-badge]").count(), 0);
      assert.match(await panel.locator("[data-x3d-note]").textContent(), note);
      assert.equal(await panel.getByRole("button", { name: "Refresh" }).count(), 0);
      assert.equal(
        await panel.locator("[data-x3d-cpu]").textContent(),
        "Processor Zintrel Simulated 32-Core Processor",
      );
    }
    assertClean(problems);
  }));

test("a process is pinned to the cache die holding processor 63 and given every core back", options, () =>
  withApp(async ({ page, host, problems }) => {
    const game = {
      id: 7300,
      name: "<b>Game</b>.exe",
      working_set_bytes: 1.5 * GIB,
      cpu_percent: 12.34,
      affinity_mask: 0xffff_ffff_ffff_ffffn,
    };
    await setState(host, "system-info", systemInfo([l3(32 * MIB, LOW_DIE), l3(96 * MIB, TOP_DIE)], [game]));
    const sent = [];
    await page.route("**/__zintrel/invoke", (route) => {
      const body = route.request().postData() ?? "";
      if (body.includes('"command":"x3d_align"')) sent.push(body);
      return route.continue();
    });
    await page.goto(host.url);
    const panel = await openGaming(page);
    assert.equal(await panel.getAttribute("data-status"), "ready");
    const cache = panel.locator('[data-vcache="true"]');
    assert.equal(await cache.locator("[data-die-cache]").textContent(), "96 MB L3");
    assert.equal(await cache.locator("[data-vcache-badge]").textContent(), "V-Cache");
    await panel.getByText("V-Cache die found: 32 threads").waitFor();

    const row = panel.locator('[data-x3d-process="7300"]');
    await row.waitFor();
    assert.equal(await row.locator(".truncate").textContent(), "<b>Game</b>.exe");
    assert.equal(await row.locator("b").count(), 0);
    assert.equal(await row.locator("[data-x3d-usage]").textContent(), "12.3% · 1.50 GB");

    await row.getByRole("button", { name: "Align" }).click();
    await page.locator(".toast", { hasText: /^<b>Game<\/b>\.exe pinned to the V-Cache die\.$/ }).waitFor();
    await row.locator("[data-aligned]", { hasText: "Aligned" }).waitFor();
    await row.getByRole("button", { name: "Reset" }).waitFor();
    assert.deepEqual(sent, [`{"window":"main","command":"x3d_align","args":{"pid":7300,"mask":${TOP_DIE}}}`]);
    const state = await readFile(join(host.simRoot, "state", "system-info.json"), "utf8");
    assert.match(state, new RegExp(`"affinity_mask":\\s*${TOP_DIE}\\b`));
    await screenshot(page, "gaming-x3d-aligned.png");

    await row.getByRole("button", { name: "Reset" }).click();
    await page.locator(".toast", { hasText: /^<b>Game<\/b>\.exe returned to every core\.$/ }).waitFor();
    await row.getByRole("button", { name: "Align" }).waitFor();
    assert.equal(await row.locator("[data-aligned]").count(), 0);
    assertClean(problems);
  }));
