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
//       await host.appReopened();                       // emits app-reopened
//       // problems.violations / failedRequests / errors: what went wrong in the page
//     }));
//
// The page's web services (the account service and the password range service) are one
// loopback server of the harness, handed to the host by its service options, so no test
// reaches the internet: `service.reply("POST", "/api/auth/login", { status, body })` scripts
// the answers to a method and path (a body that is not text is sent as JSON; an unscripted
// request gets 404), and `service.requests` records each request the page made (method, path,
// headers, body), preflights left out; `delayMs` holds an answer back for that long.
//
// The host binary is $ZINTREL_BROWSER_HOST, else the Linux build's. Each withApp call gets its
// own simulated PC (ZINTREL_SIM_ROOT, whose user folders hold the data folder), removed afterwards,
// and its own browser context (fresh storage, cookies and permissions) in one Chromium that the
// test file's tests share: launching Chromium costs more than most tests. Host and context are
// stopped even when the test fails; the browser when the file's tests have ended.
//
// Shared by the tests: screenshot (to $ZINTREL_E2E_ARTEFACTS, else the Linux build's
// e2e-artefacts folder), call (an invoke that must succeed), openMainPage (the main page with
// given local-storage entries), replaceFile (a state file written whole, by rename, as the
// simulated PC's own writers do), assertClean (no policy violation, failed request or page
// error), recordToasts / toastsShown (every toast the page showed, also those gone since),
// waitUntil (a condition polled until it holds), and readHive / hiveKeyFile (the simulated
// registry's hives, one file per top-level key).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rename, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after } from "node:test";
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

// One browser per test file, launched by its first withApp and again should it have gone.
let browserLaunch;
function sharedBrowser() {
  if (!browserLaunch) {
    browserLaunch = chromium.launch({ executablePath: chromiumBinary, headless: true, args: chromiumArgs, timeout: 30_000 });
    browserLaunch.then(
      (browser) => browser.on("disconnected", () => (browserLaunch = undefined)),
      () => (browserLaunch = undefined),
    );
  }
  return browserLaunch;
}
after(async () => {
  const browser = await browserLaunch?.catch(() => undefined);
  await browser?.close();
});

export async function screenshot(page, name, { fullPage = true } = {}) {
  await mkdir(artefacts, { recursive: true });
  await page.screenshot({ path: join(artefacts, name), fullPage });
}

export async function call(host, command, args = {}) {
  const reply = await host.invoke("main", command, args);
  assert.equal(reply.ok, true, `${command}: ${JSON.stringify(reply.value)}`);
  return reply.value;
}

// Opens the main page with `stored` already in local storage, on the Overview page.
export async function openMainPage(page, host, stored = {}) {
  await page.goto(host.url);
  if (Object.keys(stored).length > 0) {
    await page.evaluate((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, stored);
    await page.reload();
  }
  await page.locator("h1").waitFor();
}

// Fails the test on anything the page must not show: policy violations, failed requests,
// page errors.
export function assertClean(problems) {
  assert.deepEqual(problems.violations, []);
  assert.deepEqual(problems.failedRequests, []);
  assert.deepEqual(problems.errors, []);
}

// Every toast the page shows from now on, kept after it has gone (each stays only 4 s), in the
// order shown; read them with toastsShown.
export async function recordToasts(context) {
  await context.addInitScript(() => {
    window.__toasts = [];
    const watch = () =>
      new MutationObserver((changes) => {
        for (const change of changes) {
          for (const node of change.addedNodes) {
            if (node instanceof HTMLElement && node.matches(".toast")) {
              window.__toasts.push([node.dataset.kind, node.querySelector(".toast-message")?.textContent]);
            }
          }
        }
      }).observe(document.body, { childList: true, subtree: true });
    if (document.body) watch();
    else document.addEventListener("DOMContentLoaded", watch);
  });
}

// Waits, up to 10 s, until `condition` (which may answer a promise) holds; fails naming `what`.
// Polls often: most conditions hold within a few milliseconds of the step that caused them.
export async function waitUntil(condition, what) {
  const deadline = performance.now() + 10_000;
  for (;;) {
    if (await condition()) return;
    if (performance.now() >= deadline) break;
    await new Promise((done) => setTimeout(done, 20));
  }
  assert.fail(`timed out waiting for ${what}`);
}

// The toasts recorded so far, as [kind, message].
export const toastsShown = (page) => page.evaluate(() => window.__toasts);

// A bigint in `value` is written as its digits (an affinity mask beyond a number's exact range).
export async function replaceFile(path, value) {
  const text = JSON.stringify(value, (_key, item) =>
    typeof item === "bigint" ? `\u0000bigint:${item}` : item,
  ).replace(/"\\u0000bigint:(-?\d+)"/g, "$1");
  await writeFile(`${path}.e2e.tmp`, text);
  await rename(`${path}.e2e.tmp`, path);
}

// A simulated registry hive ("hkcu" or "hklm") as one tree, {values, subkeys}, from its folder:
// one file per top-level key, and "%root.json" for the root's own values.
export function readHive(simRoot, hive) {
  const folder = join(simRoot, "state", `registry-${hive}`);
  const tree = { values: [], subkeys: [] };
  for (const file of readdirSync(folder).filter((name) => name.endsWith(".json")).sort()) {
    const piece = JSON.parse(readFileSync(join(folder, file), "utf8"));
    if (file === "%root.json") tree.values = piece.values ?? [];
    else tree.subkeys.push(piece);
  }
  return tree;
}

// The file of a hive's top-level key `name`, for the plain ASCII names tests use: the simulated
// PC lowers A-Z and escapes only bytes such names do not hold.
export const hiveKeyFile = (simRoot, hive, name) =>
  join(simRoot, "state", `registry-${hive}`, `${name.toLowerCase()}.json`);

// Replaces one state file of the simulated PC the way the PC itself does: whole, by rename.
// A PC not used yet seeds only the files that are still missing.
export async function setState(host, name, state) {
  const folder = join(host.simRoot, "state");
  await mkdir(folder, { recursive: true });
  await replaceFile(join(folder, `${name}.json`), state);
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

// The scripted stand-in of both web services, on 127.0.0.1, answering any origin (the page
// sends no credentials).
async function startService() {
  const replies = new Map();
  const requests = [];
  const cors = {
    "Access-Control-Allow-Origin": "*",
    "Access-Control-Allow-Headers": "Authorization, Content-Type",
    "Access-Control-Allow-Methods": "GET, POST",
  };
  const server = createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      if (request.method === "OPTIONS") {
        response.writeHead(204, cors);
        return response.end();
      }
      const path = request.url;
      requests.push({ method: request.method, path, headers: request.headers, body: Buffer.concat(chunks).toString() });
      const scripted = replies.get(`${request.method} ${path}`) ?? { status: 404, body: { error: "no scripted reply" } };
      setTimeout(() => answer(response, scripted), scripted.delayMs ?? 0);
    });
  });
  const answer = (response, scripted) => {
    const text = typeof scripted.body === "string" ? scripted.body : JSON.stringify(scripted.body ?? null);
    response.writeHead(scripted.status ?? 200, {
      ...cors,
      "Content-Type": typeof scripted.body === "string" ? "text/plain" : "application/json",
    });
    response.end(text);
  };
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    requests,
    reply: (method, path, answer) => replies.set(`${method} ${path}`, answer),
    stop: () =>
      new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

async function startHost(root, service, args = []) {
  const child = spawn(hostBinary, ["--account-service", service.origin, "--range-service", service.origin, ...args], {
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
    // As if the hidden main window had been opened again from the notification area.
    appReopened: () => control("app-reopened", { method: "POST" }),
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

// `hostArgs`: the browser host's own options (its updater's feed, for instance).
export async function withApp(body, { hostArgs = [] } = {}) {
  const root = await mkdtemp(join(tmpdir(), "zintrel-e2e-"));
  let host;
  let context;
  let service;
  try {
    service = await startService();
    host = await startHost(root, service, hostArgs);
    context = await (await sharedBrowser()).newContext();
    await context.addInitScript(() => {
      document.addEventListener("securitypolicyviolation", (event) =>
        console.error(`Content Security Policy violation: ${event.violatedDirective} ${event.blockedURI}`),
      );
    });
    const page = await context.newPage();
    page.setDefaultTimeout(20_000);
    const problems = watch(page);
    await body({ page, host, problems, context, service, simRoot: join(root, "sim"), appData: await roamingFolder(join(root, "sim")) });
  } finally {
    // A test's route handler may still be waiting on its request (a poll) as the test ends; its
    // failure when the context goes is not the test's.
    for (const open of context?.pages() ?? []) await open.unrouteAll({ behavior: "ignoreErrors" }).catch(() => undefined);
    await context?.unrouteAll({ behavior: "ignoreErrors" }).catch(() => undefined);
    await context?.close().catch(() => undefined);
    await host?.stop();
    await service?.stop();
    // A program the host started (the elevated instance, a simulated tool) may still be writing
    // its last state file for a moment after the host has gone.
    await rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}
