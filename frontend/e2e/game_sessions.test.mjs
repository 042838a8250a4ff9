// The gaming page's game sessions panel in Chromium against the real back end on a fresh
// simulated PC: games added through the scripted dialog, and a session the back end's watcher
// starts when a listed game appears in the PC's process table and ends when it goes.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { screenshot, setState, withApp } from "./harness.mjs";

const GIB = 1024 ** 3;
const options = { timeout: 120_000 };

// A table in which only the game can be trimmed, so a trim frees exactly its working set.
function systemInfo(processes) {
  return {
    processors: { brand: "Zintrel Simulated 8-Core Processor", logical: 16, physical_cores: 8, load_percent: 12.5 },
    memory: { total_bytes: 16 * GIB, available_bytes: 9 * GIB },
    uptime_ms: 90_061_000,
    processes: [{ id: 4, name: null, working_set_bytes: 1024, openable: false }, ...processes],
    trim_growth_bytes: 0,
    purge: { status: null, freed_bytes: 0 },
  };
}
const FOO = {
  id: 6100,
  name: "Foo.exe",
  working_set_bytes: 2 * GIB,
  image_path: "C:\\Games\\Foo.exe",
  start_time: 1_700_000_000,
};

test("games are added through the dialog and a running one gets a session with its trim", options, () =>
  withApp(async ({ page, host, simRoot, problems }) => {
    await mkdir(join(simRoot, "Games"), { recursive: true });
    await writeFile(join(simRoot, "Games", "Foo.exe"), "MZ");
    await setState(host, "system-info", systemInfo([]));
    await page.goto(host.url);
    await page.locator('.nav-entry[data-page="gaming"]').click();
    const panel = page.getByTestId("game-sessions");
    const disclosure = panel.locator(".game-sessions-disclosure");
    await disclosure.filter({ hasText: /^0 games registered$/ }).waitFor();
    assert.equal(await disclosure.isDisabled(), true);

    await host.script({ open_dialog: ["C:\\Games\\Foo.exe"] });
    await panel.getByRole("button", { name: "+ Add game (.exe)" }).click();
    await disclosure.filter({ hasText: /^1 games registered\+$/ }).waitFor();
    await host.script({ open_dialog: ["c:\\games\\FOO.EXE"] });
    await panel.getByRole("button", { name: "+ Add game (.exe)" }).click();
    await panel.getByRole("alert").filter({ hasText: /^this game is already on the list$/ }).waitFor();
    await disclosure.click();
    assert.deepEqual(await panel.locator(".game-sessions-row strong").allTextContents(), ["Foo"]);

    // A double click sends one command; the switch follows the confirmed value.
    let switches = 0;
    await page.route("**/__zintrel/invoke", (route) => {
      if (route.request().postDataJSON()?.command === "set_game_sessions_enabled") switches += 1;
      return route.continue();
    });
    const toggle = panel.getByRole("switch", { name: "Game Sessions" });
    await toggle.dblclick();
    await panel.locator('[role="switch"][aria-checked="true"]').waitFor();
    assert.equal(switches, 1);

    await setState(host, "system-info", systemInfo([FOO]));
    const chip = panel.locator('.tool-status[data-tone="active"]');
    await chip.filter({ hasText: /^Boost active for Foo — 2\.00 GB of RAM handed back\.$/ }).waitFor({ timeout: 30_000 });
    await screenshot(page, "gaming-game-session.png");
    await setState(host, "system-info", systemInfo([]));
    await chip.waitFor({ state: "detached", timeout: 30_000 });
    assert.deepEqual(problems.errors, []);
  }));
