// Browser tests against the real back end: starts the browser test host on a fresh simulated
// PC and opens its pages in Debian's Chromium.
//
//   import { test } from "node:test";
//   import { withApp } from "./harness.mjs";
//   test("…", { timeout: 90_000 }, () =>
//     withApp(async ({ page, host, problems, simRoot }) => {   // simRoot: the PC's state files
//       await page.goto(host.url);                     // index.html, with the access token
//       await page.goto(host.pageUrl("/overlay.html", "hud"));
//       await host.script({ save_dialog: "/tmp/x.md" }); // scripted dialog answers
//       const log = await host.log();                   // URLs opened, window operations, …
//       await host.invoke("main", "list_tweaks");       // a call as the page makes it
//       // problems.violations / failedRequests / errors: what went wrong in the page
//     }));
//
// The host binary is $ZINTREL_BROWSER_HOST, else the Linux build's. Each withApp call gets its
// own simulated PC (ZINTREL_SIM_ROOT, whose user folders hold the data folder) and Chromium profile, all removed
// afterwards; host and browser are stopped even when the test fails.
//
// Shared by the tests: screenshot (to $ZINTREL_E2E_ARTEFACTS, else the Linux build's
// e2e-artefacts folder), call (an invoke that must succeed), replaceFile (a state file
// written whole, by rename, as the simulated PC's own writers do) and assertClean (no policy
// violation, failed request or page error).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rename, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
export const hostBinary =
  process.env.ZINTREL_BROWSER_HOST ??
  resolve(here, "../../build/linux/bin/zintrel_browser_host");
const artefacts =
  process.env.ZINTREL_E2E_ARTEFACTS ?? resolve(here, "../../build/linux/e2e-artefacts");
// Debian's /usr/bin/chromium is a wrapper script; the browser itself lives beside its files.
const chromiumBinary = existsSync("/usr/lib/chromium/chromium")
  ? "/usr/lib/chromium/chromium"
  : "/usr/bin/chromium";
const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export async function screenshot(page, name, { fullPage = true } = {}) {
  await mkdir(artefacts, { recursive: true });
  await page.screenshot({ path: join(artefacts, name), fullPage });
}

export async function call(host, command, args = {}) {
  const reply = await host.invoke("main", command, args);
  assert.equal(reply.ok, true, `${command}: ${JSON.stringify(reply.value)}`);
  return reply.value;
}

// Fails the test on anything the page must not show: policy violations, failed requests,
// page errors.
export function assertClean(problems) {
  assert.deepEqual(problems.violations, []);
  assert.deepEqual(problems.failedRequests, []);
  assert.deepEqual(problems.errors, []);
}

export async function replaceFile(path, value) {
  await writeFile(`${path}.e2e.tmp`, JSON.stringify(value));
  await rename(`${path}.e2e.tmp`, path);
}

function withoutUserFolders(env) {
  const copy = { ...env };
  for (const name of ["APPDATA", "LOCALAPPDATA", "USERPROFILE", "USERNAME", "ProgramData"]) delete copy[name];
  return copy;
}

// The simulated user's roaming folder (its user is "User" unless the PC's state says otherwise).
async function roamingFolder(simRoot) {
  const machine = await readFile(join(simRoot, "state", "machine.json"), "utf8").then(JSON.parse, () => ({}));
  return join(simRoot, "Users", machine.user_name ?? "User", "AppData", "Roaming");
}

async function startHost(root) {
  const child = spawn(hostBinary, [], {
    // APPDATA stays unset: the host then takes the simulated user's folders, so its data folder
    // is the one both of the program's resolvers name, as on a real PC.
    env: { ...withoutUserFolders(process.env), ZINTREL_SIM_ROOT: join(root, "sim") },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const firstLine = new Promise((resolveLine, reject) => {
    const timer = setTimeout(() => reject(new Error("the browser host printed no URL")), 20_000);
    child.once("exit", (code) => reject(new Error(`the browser host exited with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => {
      clearTimeout(timer);
      resolveLine(line.trim());
    });
  });
  const url = await firstLine;
  const parsed = new URL(url);
  const token = parsed.searchParams.get("token");
  const origin = parsed.origin;
  const control = (path, init = {}) =>
    fetch(`${origin}/__zintrel/control/${path}`, {
      ...init,
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    }).then(async (response) => {
      const body = await response.json();
      if (!response.ok) throw new Error(`control ${path}: ${JSON.stringify(body)}`);
      return body;
    });
  return {
    url,
    origin,
    simRoot: join(root, "sim"), // the simulated PC's folder, for tests that set its state
    pageUrl: (path, window) => `${origin}${path}?token=${token}&window=${window}`,
    script: (answers) => control("script", { method: "POST", body: JSON.stringify(answers) }),
    log: () => control("log"),
    invoke: async (window, command, args = {}) => {
      const response = await fetch(`${origin}/__zintrel/invoke`, {
        method: "POST",
        headers: { Cookie: `zintrel_token=${token}`, Origin: origin },
        body: JSON.stringify({ window, command, args }),
      });
      return response.json();
    },
    stop: () =>
      new Promise((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.kill("SIGTERM");
        setTimeout(() => child.kill("SIGKILL"), 5_000).unref();
      }),
  };
}

// Records what a test must not see: policy violations, failed requests, page errors.
function watch(page) {
  const problems = { violations: [], failedRequests: [], errors: [] };
  page.on("console", (message) => {
    if (/Content[ -]Security[ -]Policy/i.test(message.text())) {
      problems.violations.push(message.text());
    }
  });
  page.on("pageerror", (error) => problems.errors.push(String(error)));
  page.on("requestfailed", (request) =>
    problems.failedRequests.push(`${request.url()}: ${request.failure()?.errorText}`),
  );
  page.on("response", (response) => {
    if (response.status() >= 400) problems.failedRequests.push(`${response.url()}: ${response.status()}`);
  });
  return problems;
}

export async function withApp(body) {
  const root = await mkdtemp(join(tmpdir(), "zintrel-e2e-"));
  let host;
  let context;
  try {
    host = await startHost(root);
    context = await chromium.launchPersistentContext(join(root, "profile"), {
      executablePath: chromiumBinary,
      headless: true,
      args: chromiumArgs,
      timeout: 30_000,
    });
    await context.addInitScript(() => {
      document.addEventListener("securitypolicyviolation", (event) =>
        console.error(`Content Security Policy violation: ${event.violatedDirective} ${event.blockedURI}`),
      );
    });
    const page = context.pages()[0] ?? (await context.newPage());
    page.setDefaultTimeout(20_000);
    const problems = watch(page);
    await body({ page, host, problems, context, simRoot: join(root, "sim"), appData: await roamingFolder(join(root, "sim")) });
  } finally {
    await context?.close().catch(() => undefined);
    await host?.stop();
    await rm(root, { recursive: true, force: true });
  }
}
