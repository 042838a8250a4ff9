import assert from "node:assert/strict";
import { test } from "node:test";
import { withApp } from "./harness.mjs";

test("the main page loads cleanly in its own font and lists the catalogue", { timeout: 90_000 }, () =>
  withApp(async ({ page, host, problems }) => {
    await page.goto(host.url, { waitUntil: "load" });
    await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0);

    const fonts = await page.evaluate(async () => {
      await document.fonts.ready;
      const family = getComputedStyle(document.body.querySelector("*") ?? document.body).fontFamily;
      const loaded = [...document.fonts].filter(
        (face) => face.family.replaceAll('"', "") === "Inter Variable" && face.status === "loaded",
      ).length;
      return { family, loaded };
    });
    assert.match(fonts.family, /Inter Variable/);
    assert.ok(fonts.loaded >= 1, "no subset of the Inter face was loaded");

    const listed = await page.evaluate(async () => {
      const response = await fetch("/__zintrel/invoke", {
        method: "POST",
        body: JSON.stringify({ window: "main", command: "list_tweaks", args: {} }),
      });
      return response.json();
    });
    assert.equal(listed.ok, true, JSON.stringify(listed.value));
    assert.equal(listed.value.length, 61);

    assert.deepEqual(problems.violations, []);
    assert.deepEqual(problems.failedRequests, []);
    assert.deepEqual(problems.errors, []);
  }),
);
