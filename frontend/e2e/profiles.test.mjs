// The profiles page in Chromium against the real back end on a fresh simulated PC: saving,
// applying, exporting, importing for review and deleting profiles, the comparison and the
// tuning report, and the profile file-name rule shared with the page.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { call, recordToasts, screenshot, withApp } from "./harness.mjs";

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const fileNameCases = JSON.parse(
  readFileSync(join(frontend, "src/pages/profiles/profile_file_names.json"), "utf8"),
);

async function appliedIds(host) {
  return (await call(host, "list_tweaks")).filter((tweak) => tweak.applied).map((tweak) => tweak.id).sort();
}

async function openProfiles(page, host) {
  await page.goto(host.url);
  await page.locator('.nav-entry[data-page="profiles"]').click();
  await page.locator('[data-page-body="profiles"]').waitFor();
}

const toast = (page, text) => page.locator(".toast-message", { hasText: text }).first().waitFor();

function withFolder(body) {
  const folder = mkdtempSync(join(tmpdir(), "zintrel-profiles-e2e-"));
  return Promise.resolve(body(folder)).finally(() => rmSync(folder, { recursive: true, force: true }));
}

test("a profile is saved, applied, exported, imported for review and deleted", { timeout: 120_000 }, () =>
  withFolder((folder) =>
    withApp(async ({ page, host, problems, context }) => {
      await recordToasts(context);
      await openProfiles(page, host);
      await page.getByText("No saved profiles yet.").waitFor();
      const applied = ["dark_mode", "show_file_extensions"];
      for (const id of applied) await call(host, "apply_tweak", { id });

      await page.getByPlaceholder("Name (e.g. Gaming)").fill("  Night/Owl ");
      await page.getByPlaceholder("Name (e.g. Gaming)").press("Enter");
      await toast(page, 'Configuration "Night/Owl" saved');
      const row = page.locator(".profile-row", { hasText: "Night/Owl" });
      await row.getByText("2 tweaks", { exact: false }).waitFor();

      // Applying brings back exactly the saved set in one batch.
      await call(host, "rollback_tweaks", { ids: applied });
      await page.getByRole("button", { name: "Apply · Night/Owl" }).click();
      await toast(page, "2 tweaks applied");
      assert.deepEqual(await appliedIds(host), applied);

      // Export to a scripted path; the proposed name follows the profile file rule.
      const exported = join(folder, "night.json");
      await host.script({ save_dialog: exported });
      await page.getByRole("button", { name: "Export · Night/Owl" }).click();
      await toast(page, "File exported");
      const written = JSON.parse(readFileSync(exported, "utf8"));
      assert.equal(written.name, "Night/Owl");
      assert.deepEqual([...written.tweaks].sort(), applied);

      // Import it back with one id this version does not know: shown for review, not applied.
      writeFileSync(exported, JSON.stringify({ ...written, tweaks: [...written.tweaks, "no_such_tweak"] }));
      await call(host, "rollback_tweaks", { ids: applied });
      await host.script({ open_dialog: [exported] });
      await page.getByRole("button", { name: "Import from file" }).click();
      await toast(page, "Imported: 2 tweaks ready to review");
      await toast(page, "1 entries this version doesn't recognise were dropped");
      const importedRow = page.locator('.profile-row[data-imported="true"]');
      await importedRow.getByText("Night/Owl").waitFor();
      assert.deepEqual(await appliedIds(host), []);
      assert.equal(await importedRow.getByRole("button", { name: "Export · Night/Owl" }).count(), 0);
      await importedRow.getByRole("button", { name: "Apply · Night/Owl" }).click();
      // The first apply's toast may have gone by now (each stays 4 s): count every one shown.
      await page.waitForFunction(
        () => window.__toasts.filter(([, text]) => text?.includes("2 tweaks applied")).length === 2,
      );
      assert.deepEqual(await appliedIds(host), applied);

      // Cancelled dialogs leave no message.
      await host.script({ open_dialog: null, save_dialog: null });
      const notices = () => page.locator(".toast-message", { hasText: /File exported|Imported:/ }).count();
      const before = await notices();
      const answered = (operation) =>
        page.waitForResponse((response) => response.request().postData()?.includes(operation) ?? false);
      await Promise.all([
        answered("plugin:dialog|open"),
        page.getByRole("button", { name: "Import from file" }).click(),
      ]);
      await Promise.all([
        answered("plugin:dialog|save"),
        page.getByRole("button", { name: "Export · Night/Owl" }).click(),
      ]);
      await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
      assert.ok((await notices()) <= before);

      await screenshot(page, "profiles-page.png");

      await page.getByRole("button", { name: "Delete · Night/Owl" }).click();
      await page.getByText("No saved profiles yet.").waitFor();
      assert.deepEqual(await call(host, "list_profiles"), []);

      // Error notices also reach the console; the dropped-ids warning is the only one here.
      assert.deepEqual(problems.errors, ["Error: 1 entries this version doesn't recognise were dropped"]);
      assert.deepEqual(problems.violations, []);
    }),
  ),
);

test("two profiles are compared and the tuning report is previewed and saved", { timeout: 120_000 }, () =>
  withFolder((folder) =>
    withApp(async ({ page, host, problems }) => {
      const profile = (name, tweaks) => ({ format: 1, name, created_at: "1700000000", tweaks });
      await call(host, "save_profile", { profile: profile("Left", ["dark_mode", "show_file_extensions"]) });
      await call(host, "save_profile", { profile: profile("Right", ["dark_mode", "disable_game_dvr"]) });
      await call(host, "apply_tweak", { id: "dark_mode" });
      await openProfiles(page, host);

      const compare = page.getByRole("button", { name: "Compare profiles" });
      await page.getByLabel("Profile A").selectOption("Left");
      await page.getByLabel("Profile B").selectOption("Left");
      assert.equal(await compare.isDisabled(), true);
      await page.getByLabel("Profile B").selectOption("Right");
      await compare.click();
      const result = page.locator('.comparison-result[aria-live="polite"]');
      await result.waitFor();
      const groups = await result.locator(".comparison-group h4").allTextContents();
      assert.deepEqual(groups, ["In both profiles 1", "Only in A 1", "Only in B 1"]);

      const exportButton = page.getByRole("button", { name: "Export Markdown" });
      assert.equal(await exportButton.isDisabled(), true);
      await page.getByLabel("Include this comparison in the report").check();
      await page.getByRole("button", { name: "Preview report" }).click();
      const markdown = await page.getByLabel("Preview report", { exact: true }).textContent();
      assert.match(markdown, /dark_mode|Dark mode/);
      assert.doesNotMatch(markdown, /Left|Right/, "the report names no profile");

      const report = join(folder, "zintrel-tuning-report.md");
      await host.script({ backend_save_dialog: report });
      await exportButton.click();
      await page.getByText("Report saved.").waitFor();
      assert.ok(existsSync(report));
      assert.equal(readFileSync(report, "utf8"), markdown);

      await exportButton.click();
      await page
        .getByRole("alert")
        .getByText("A file already exists at that location. Choose a new file name.")
        .waitFor();

      // Ticking the box again asks for a new preview before any export.
      await page.getByLabel("Include this comparison in the report").uncheck();
      assert.equal(await exportButton.isDisabled(), true);

      assert.deepEqual(problems.errors, []);
      assert.deepEqual(problems.violations, []);
    }),
  ),
);

test("the back end files profiles under the names the export proposes", { timeout: 90_000 }, () =>
  withApp(async ({ host }) => {
    // Saving under the mapped name must replace the file saved under the original one.
    for (const { name, stem } of fileNameCases) {
      const profile = (named) => ({ format: 1, name: named, created_at: "1", tweaks: [] });
      await call(host, "save_profile", { profile: profile(name) });
      await call(host, "save_profile", { profile: profile(stem) });
      const listed = (await call(host, "list_profiles")).map((entry) => entry.name);
      assert.deepEqual(listed, [stem], JSON.stringify(name));
      await call(host, "delete_profile", { name: stem });
    }
  }),
);

test("a profile apply whose list reload fails shows the error and no success notice", { timeout: 90_000 }, () =>
  withApp(async ({ page, host }) => {
    await call(host, "save_profile", {
      profile: { format: 1, name: "Night", created_at: "1700000000", tweaks: ["dark_mode"] },
    });
    // The batch runs for real; from its answer on, every list reload fails as a damaged store's would.
    const broken = "rollback store is damaged; no changes were made: unexpected end of input";
    let failLists = false;
    await page.route("**/__zintrel/invoke", async (route) => {
      const { command } = route.request().postDataJSON() ?? {};
      if (command === "list_tweaks" && failLists) {
        await route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: false, value: broken }) });
      } else if (command === "apply_tweaks") {
        const response = await route.fetch();
        failLists = true;
        await route.fulfill({ response });
      } else {
        await route.continue();
      }
    });
    await openProfiles(page, host);
    await page.getByRole("button", { name: "Apply · Night" }).click();
    await toast(page, broken);
    await page.getByRole("button", { name: "Apply · Night" }).and(page.locator(":not([disabled])")).waitFor();
    const notices = await page.locator(".toast").evaluateAll((toasts) =>
      toasts.map((node) => [node.dataset.kind, node.querySelector(".toast-message")?.textContent]),
    );
    assert.deepEqual(notices, [["error", broken]]);
    assert.deepEqual(await appliedIds(host), ["dark_mode"]);
  }),
);

test("the name field and the two profile drop-downs have the field look", { timeout: 90_000 }, () =>
  withApp(async ({ page, host }) => {
    await openProfiles(page, host);
    const fields = [
      page.getByPlaceholder("Name (e.g. Gaming)"),
      page.getByLabel("Profile A"),
      page.getByLabel("Profile B"),
    ];
    for (const field of fields) {
      const look = await field.evaluate((element) => {
        const style = getComputedStyle(element);
        return {
          border: Number.parseFloat(style.borderTopWidth) >= 1 && style.borderTopStyle === "solid",
          padding: Number.parseFloat(style.paddingLeft) >= 8,
          rounded: Number.parseFloat(style.borderTopLeftRadius) > 0,
        };
      });
      assert.deepEqual(look, { border: true, padding: true, rounded: true });
    }
  }),
);
