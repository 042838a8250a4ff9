// The health commands for a browser host that does not answer them ("Command <name> not
// found"): each call first goes to the host, and only that answer is replaced, by a small
// stand-in that scores the simulated PC's applied tweaks and keeps both histories as JSON lines
// in the data folder, where the host's own commands keep them. A host that has the commands
// answers for itself, so the tests read the same either way.
import { appendFile, readFile } from "node:fs/promises";
import { join } from "node:path";

const COMMANDS = new Set(["health_report", "list_health_history", "run_baseline", "list_baselines"]);

// [category, factor, label, max, tweak id, or the fixed points and evidence of a measured fact]
const FACTORS = [
  ["performance", "perf_power_plan", "Power plan favors performance", 30, [18, "Balanced — High performance unlocks more on a desktop"]],
  ["performance", "perf_responsiveness", "Multimedia scheduler tuned", 20, "system_responsiveness"],
  ["performance", "perf_throttling", "Power throttling disabled", 20, "disable_power_throttling"],
  ["performance", "perf_priority", "Foreground priority tuned", 15, "priority_separation"],
  ["performance", "perf_bg_apps", "Background apps limited", 15, "disable_background_apps"],
  ["gaming", "gaming_gpu_sched", "Hardware GPU scheduling on", 30, "hardware_gpu_scheduling"],
  ["gaming", "gaming_dvr", "Game DVR overhead removed", 25, "disable_game_dvr"],
  ["gaming", "gaming_gpu_prio", "Games get GPU priority", 20, "games_gpu_priority"],
  ["gaming", "gaming_net", "Network throttling relaxed", 15, "network_throttling_index"],
  ["gaming", "gaming_fso", "Fullscreen optimizations tamed", 10, "disable_fullscreen_optimizations_global"],
  ["responsiveness", "resp_menu_delay", "Menu delay minimized", 25, "menu_show_delay"],
  ["responsiveness", "resp_hover", "Hover delay minimized", 15, "mouse_hover_delay"],
  ["responsiveness", "resp_startup_delay", "Startup app delay removed", 20, "disable_startup_delay"],
  ["responsiveness", "resp_animations", "Window animations trimmed", 20, "disable_window_animations"],
  ["responsiveness", "resp_uptime", "Recently restarted", 20, [20, "uptime 2.0 days"]],
  ["memory", "mem_installed", "Installed RAM", 40, [32, "16 GB installed"]],
  ["memory", "mem_pressure", "Current memory pressure", 40, [40, "42% in use right now"]],
  ["memory", "mem_bg_apps", "Background apps limited", 20, "disable_background_apps"],
  ["storage", "sto_kind", "System disk technology", 40, [40, "system disk: NVMe"]],
  ["storage", "sto_free", "Free space on system disk", 60, [60, "48% free on the system disk"]],
  ["startup", "start_count", "Startup app load", 100, [100, "3 apps start with Windows"]],
  ["maintenance", "maint_restore", "System Restore available", 50, [50, "System Restore is on — changes stay reversible"]],
  ["maintenance", "maint_restart", "Restarted recently", 50, [50, "last restart 2.0 days ago"]],
  ["privacy", "priv_telemetry", "Telemetry tasks disabled", 25, "disable_telemetry_tasks"],
  ["privacy", "priv_adid", "Advertising ID reset", 15, "reset_advertising_id"],
  ["privacy", "priv_location", "Location tracking off", 15, "disable_location_tracking"],
  ["privacy", "priv_tailored", "Tailored experiences off", 15, "disable_tailored_experiences"],
  ["privacy", "priv_launch_track", "App-launch tracking off", 15, "disable_app_launch_tracking"],
  ["privacy", "priv_recall", "Windows Recall disabled", 15, "disable_recall"],
  ["security", "sec_defender", "Real-time antivirus", 40, [40, "Defender real-time protection is on"]],
  ["security", "sec_uac", "User Account Control", 30, [30, "UAC is on"]],
  ["security", "sec_smartscreen", "SmartScreen", 30, [30, "SmartScreen is on"]],
];

async function jsonLines(path, keep) {
  const text = await readFile(path, "utf8").catch(() => "");
  const parsed = [];
  for (const line of text.split("\n")) {
    try {
      if (line.trim() !== "") parsed.push(JSON.parse(line));
    } catch {
      // An unreadable line is left out.
    }
  }
  return parsed.slice(-keep);
}

function score(applied) {
  const categories = [];
  for (const [category, id, label, max, rating] of FACTORS) {
    let entry = categories.at(-1);
    if (entry?.id !== category) categories.push((entry = { id: category, score: 0, factors: [] }));
    const [earned, evidence] = Array.isArray(rating)
      ? rating
      : applied.has(rating) ? [max, "applied"] : [0, "not applied"];
    entry.score += earned;
    entry.factors.push({ id, label, earned, max, evidence });
  }
  const sum = categories.reduce((total, c) => total + c.score, 0);
  return { overall: Math.floor((sum + 4) / categories.length), categories };
}

const byChange = (a, b) => Math.abs(b.delta) - Math.abs(a.delta);

function compare(previous, current) {
  const before = new Map(previous.categories.map((c) => [c.id, c]));
  let structuralChange = previous.categories.some((c) => !current.categories.some((d) => d.id === c.id));
  const categories = [];
  for (const category of current.categories) {
    const old = before.get(category.id);
    if (!old) {
      structuralChange = true;
      continue;
    }
    if (old.score === category.score) continue;
    const reasons = [];
    for (const factor of category.factors) {
      const was = old.factors.find((f) => f.id === factor.id);
      if (!was) structuralChange = true;
      else if (was.earned !== factor.earned)
        reasons.push({ id: factor.id, delta: factor.earned - was.earned, evidenceBefore: was.evidence, evidenceAfter: factor.evidence });
    }
    const delta = category.score - old.score;
    categories.push({ id: category.id, before: old.score, after: category.score, delta, overallContribution: delta / current.categories.length, reasons: reasons.sort(byChange) });
  }
  return {
    previousTs: previous.ts,
    previousOverall: previous.overall,
    delta: current.overall - previous.overall,
    categories: categories.sort(byChange),
    structuralChange,
  };
}

async function standIn(command, host, folder) {
  const healthFile = join(folder, "health-history.jsonl");
  const baselineFile = join(folder, "baseline-history.jsonl");
  if (command === "list_health_history") return jsonLines(healthFile, 200);
  if (command === "list_baselines") return jsonLines(baselineFile, 50);
  if (command === "run_baseline") {
    const run = { ts: Math.floor(Date.now() / 1000), cpuScore: 1000, memoryTouchMs: 80, diskWriteMs: 200, diskRandomReadMs: 30 };
    await appendFile(baselineFile, `${JSON.stringify(run)}\n`);
    return run;
  }
  const tweaks = await host.invoke("main", "list_tweaks");
  const report = score(new Set(tweaks.value.filter((t) => t.applied).map((t) => t.id)));
  const ts = Math.floor(Date.now() / 1000);
  const snapshot = {
    ts,
    overall: report.overall,
    categories: report.categories.map((c) => ({ id: c.id, score: c.score, factors: c.factors.map(({ label: _, ...f }) => f) })),
  };
  const history = await jsonLines(healthFile, 200);
  const comparison = history.length > 0 ? compare(history.at(-1), snapshot) : null;
  await appendFile(healthFile, `${JSON.stringify(snapshot)}\n`);
  return { report, ts, comparison };
}

/**
 * Routes the page's health commands as described above. `reports(n)` resolves with the first
 * `n` `health_report` replies once the page has been sent them.
 */
export async function routeHealthCommands(page, host, dataFolder) {
  const replies = [];
  const waiters = [];
  await page.route("**/__zintrel/invoke", async (route) => {
    const { command } = route.request().postDataJSON() ?? {};
    if (!COMMANDS.has(command)) return route.continue();
    const response = await route.fetch();
    let body = await response.json();
    if (body.ok === false && body.value === `Command ${command} not found`) {
      body = { ok: true, value: await standIn(command, host, dataFolder) };
    }
    await route.fulfill({ contentType: "application/json", body: JSON.stringify(body) });
    if (command === "health_report" && body.ok) {
      replies.push(body.value);
      for (const waiter of waiters.splice(0)) waiter();
    }
  });
  return {
    reports: async (n) => {
      while (replies.length < n) await new Promise((resolve) => waiters.push(resolve));
      return replies.slice(0, n);
    },
  };
}
