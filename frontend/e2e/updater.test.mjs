// The update banner in Chromium against the real updater of the browser host, reading a
// release feed served over HTTPS on the loopback address and signed by a test key.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { withApp } from "./harness.mjs";
import { setupBytes, slowFile, startFeed } from "./update_feed.mjs";

const options = { timeout: 120_000 };

async function withFeed(body) {
  const feed = await startFeed();
  try {
    await withApp((app) => body({ ...app, feed }), { hostArgs: feed.hostArgs });
  } finally {
    await feed.stop();
  }
}

// Every text the banner's status line shows from now on, in order.
async function recordStatus(page) {
  await page.evaluate(() => {
    window.__statusTexts = [];
    const seen = () => {
      const text = document.querySelector(".update-banner-status")?.textContent;
      if (text && text !== window.__statusTexts.at(-1)) window.__statusTexts.push(text);
    };
    new MutationObserver(seen).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  return () => page.evaluate(() => window.__statusTexts);
}

const banner = (page) => page.locator(".update-banner");
const title = (page) => page.locator(".update-banner-title");

test("the banner offers the newer version and installs it with a rising download", options, () =>
  withFeed(async ({ page, host, feed, simRoot, problems }) => {
    const file = setupBytes(200_000);
    await feed.offer("1.15.0", file);
    feed.route("/setup.exe", slowFile(file, { pieces: 8, gapMs: 200 }));
    await page.goto(host.url);
    await title(page).filter({ hasText: "Update available: v1.15.0" }).waitFor();

    // "Later" hides it until the window comes back from the notification area.
    await page.getByRole("button", { name: "Later" }).click();
    await banner(page).waitFor({ state: "detached" });
    await host.appReopened();
    await title(page).filter({ hasText: "Update available: v1.15.0" }).waitFor();

    const statusTexts = await recordStatus(page);
    await page.getByRole("button", { name: "Install and restart" }).click();
    await page.locator(".update-banner-status", { hasText: "Installing..." }).waitFor();
    await expectRestarts(host, 1);

    const texts = await statusTexts();
    assert.equal(texts.at(-1), "Installing...");
    const percents = texts.slice(0, -1).map((text) => Number(/^Downloading\.\.\. (\d+)%$/.exec(text)?.[1]));
    assert.ok(percents.every((n) => Number.isInteger(n)), texts.join(" | "));
    assert.ok(percents.some((n) => n > 0 && n < 100), texts.join(" | "));
    assert.deepEqual(percents, [...percents].sort((a, b) => a - b));

    // The simulated PC started exactly the verified bytes.
    const installers = JSON.parse(await readFile(join(simRoot, "state", "installers.json"), "utf8"));
    assert.equal(installers.started.length, 1);
    assert.equal(Buffer.from(installers.started[0].bytes_base64, "base64").equals(file), true);
    assert.deepEqual(problems.errors, []);
    assert.deepEqual(problems.violations, []);
  }));

async function expectRestarts(host, count) {
  for (let i = 0; i < 50 && (await host.log()).restarts < count; i += 1) {
    await new Promise((wait) => setTimeout(wait, 100));
  }
  assert.equal((await host.log()).restarts, count);
}

test("without a length the download shows 0% until it installs", options, () =>
  withFeed(async ({ page, host, feed }) => {
    const file = setupBytes(50_000);
    await feed.offer("1.15.0", file);
    feed.route("/setup.exe", slowFile(file, { pieces: 5, gapMs: 150, announceLength: false }));
    await page.goto(host.url);
    await title(page).waitFor();
    const statusTexts = await recordStatus(page);
    await page.getByRole("button", { name: "Install and restart" }).click();
    await page.locator(".update-banner-status", { hasText: "Installing..." }).waitFor();
    assert.deepEqual(await statusTexts(), ["Downloading... 0%", "Installing..."]);
    await expectRestarts(host, 1);
  }));

test("a reopening during a slow first check sends no second check", options, () =>
  withFeed(async ({ page, host, feed }) => {
    const file = setupBytes(1000);
    await feed.offer("1.15.0", file);
    let release;
    feed.route("/latest.json", (_request, response) => {
      release = () =>
        response.writeHead(200, { "Content-Type": "application/json" }).end(
          JSON.stringify({ version: "1.15.0", url: `${feed.origin}/setup.exe`, signature: "x" }),
        );
    });
    await page.goto(host.url);
    for (let i = 0; i < 100 && !release; i += 1) await new Promise((wait) => setTimeout(wait, 50));
    assert.ok(release, "the page sent no check");
    await host.appReopened();
    await new Promise((wait) => setTimeout(wait, 500));
    release();
    await title(page).filter({ hasText: "Update available: v1.15.0" }).waitFor();
    await new Promise((wait) => setTimeout(wait, 500));
    assert.equal(feed.requests.filter((path) => path === "/latest.json").length, 1);
  }));

test("a failed download shows its error and the offer again, and a retry starts at 0%", options, () =>
  withFeed(async ({ page, host, feed }) => {
    const file = setupBytes(100_000);
    await feed.offer("1.15.0", file);
    await page.goto(host.url);
    await title(page).waitFor();
    await page.getByRole("button", { name: "Install and restart" }).click();
    await page
      .locator(".toast-message", { hasText: "Update failed: Download request failed with status: 404 Not Found" })
      .waitFor();
    await page.getByRole("button", { name: "Install and restart" }).waitFor();
    assert.equal(await title(page).textContent(), "Update available: v1.15.0");

    feed.route("/setup.exe", slowFile(file, { pieces: 4, gapMs: 300 }));
    const statusTexts = await recordStatus(page);
    await page.getByRole("button", { name: "Install and restart" }).click();
    await page.locator(".update-banner-status", { hasText: "Installing..." }).waitFor();
    assert.equal((await statusTexts())[0], "Downloading... 0%");
  }));

test("an unreachable feed shows the check's failure and no banner", options, () =>
  withApp(
    async ({ page, host }) => {
      await page.goto(host.url);
      const notice = page.locator(".toast-message", { hasText: "Update check failed: " });
      await notice.waitFor();
      assert.match(await notice.textContent(), /^Update check failed: the request to https:\/\/127\.0\.0\.1:1\/latest\.json failed: /);
      assert.equal(await banner(page).count(), 0);
    },
    { hostArgs: ["--updater-endpoint", "https://127.0.0.1:1/latest.json"] },
  ));
