// The main window fetches only what it shows: the shell, the stored language's texts and the
// page it opens on; every other page's chunk the first time that page is opened, and never again.
import assert from "node:assert/strict";
import { test } from "node:test";
import { withApp } from "./harness.mjs";

const LANGUAGES = ["it", "en", "fr", "es", "de", "pt"];

// The names of the scripts the page has fetched, in order ("ScanPage", "de", "main", …).
function recordScripts(page) {
  const fetched = [];
  page.on("request", (request) => {
    const match = /\/assets\/(.+)-[\w-]{8}\.js$/.exec(new URL(request.url()).pathname);
    if (match) fetched.push(match[1]);
  });
  return fetched;
}

const languagesIn = (names) => names.filter((name) => LANGUAGES.includes(name));
const pagesIn = (names) => names.filter((name) => name.endsWith("Page"));

test("a page's chunk is fetched when the page is first opened, and only then", { timeout: 120_000 }, () =>
  withApp(async ({ page, host, problems }) => {
    await page.goto(host.url);
    await page.locator('[data-page-body="overview"]').waitFor({ state: "attached" });
    await page.evaluate(() => localStorage.setItem("zintrel-lang", "de"));
    const fetched = recordScripts(page);
    await page.reload();
    await page.locator('[data-page-body="overview"]').waitFor({ state: "attached" });
    assert.deepEqual(languagesIn(fetched), ["de"]);
    assert.deepEqual(pagesIn(fetched), ["OverviewPage"]);

    for (const key of ["scan", "overview", "manutenzione", "scan", "manutenzione"]) {
      await page.locator(`.nav-entry[data-page="${key}"]`).click();
      await page.locator(`[data-page-body="${key}"]`).waitFor({ state: "attached" });
    }
    assert.deepEqual(pagesIn(fetched), ["OverviewPage", "ScanPage", "MaintenancePage"]);
    assert.deepEqual(languagesIn(fetched), ["de"]);
    assert.deepEqual(problems.errors, []);
    // The reload ends the first page's event stream; no file of the front end may fail.
    assert.deepEqual(problems.failedRequests.filter((failed) => failed.includes("/assets/")), []);
  }));
