// The duplicate and large-file finders on the maintenance page and the shredder box on the
// privacy page, in Chromium against the real back end on a fresh simulated PC, with the folder
// and file dialogs scripted. Paths are the PC's own POSIX paths: they name no drive.
import assert from "node:assert/strict";
import { mkdir, writeFile, access, rm } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { assertClean, screenshot, withApp } from "./harness.mjs";

const options = { timeout: 120_000 };
const MIB = 1024 * 1024;

const toast = (page, text) => page.locator(".toast-message", { hasText: text }).first();
const toastKind = (page, text) =>
  page.locator(".toast", { has: page.locator(".toast-message", { hasText: text }) }).first().getAttribute("data-kind");
const exists = (path) => access(path).then(() => true, () => false);

test("moving one of three copies leaves a group of two; an empty large-file scan says so", options, () =>
  withApp(async ({ page, host, problems }) => {
    const folder = join(host.simRoot, "Users", "User", "Copies");
    await mkdir(join(folder, "sub"), { recursive: true });
    const copy = Buffer.alloc(MIB, 7);
    for (const name of ["a.bin", "b.bin", join("sub", "c.bin")]) await writeFile(join(folder, name), copy);
    await writeFile(join(folder, "other.bin"), Buffer.alloc(MIB, 8));
    await page.goto(host.url);
    await page.locator('.nav-entry[data-page="manutenzione"]').click();

    const finder = page.getByTestId("duplicate-finder");
    await host.script({ open_dialog: [folder] });
    await finder.getByRole("button", { name: "Choose folder" }).click();
    const heading = finder.locator(".finder-group .finder-muted");
    await heading.filter({ hasText: /^3 copies · 1\.0 MB each$/ }).waitFor();
    const first = await finder.getByTestId("file-row").first().textContent();
    await finder.getByTestId("file-row").first().click();
    await finder.getByRole("button", { name: "Move to Recycle Bin (1 selected)" }).click();
    await toast(page, "files moved to Recycle Bin").waitFor();
    assert.equal(await toast(page, "files moved to Recycle Bin").textContent(), "1 files moved to Recycle Bin (1.0 MB freed).");
    assert.deepEqual(await heading.allTextContents(), ["2 copies · 1.0 MB each"]);
    assert.equal(await exists(first), false);
    assert.equal(await toastKind(page, "files moved to Recycle Bin"), "success");
    await screenshot(page, "maintenance-duplicate-finder.png");

    // A copy gone meanwhile is skipped: nothing moved reads as the failure it is.
    const second = await finder.getByTestId("file-row").first().textContent();
    await rm(second);
    await finder.getByTestId("file-row").first().click();
    await finder.getByRole("button", { name: "Move to Recycle Bin (1 selected)" }).click();
    await toast(page, "0 files moved to Recycle Bin").waitFor();
    assert.equal(await toastKind(page, "0 files moved to Recycle Bin"), "error");
    assert.equal(await finder.locator(".finder-group").count(), 0);

    const large = page.getByTestId("large-file-finder");
    await host.script({ open_dialog: [folder] });
    await large.getByRole("button", { name: "Choose folder" }).click();
    assert.equal(await toast(page, "No files found").textContent(), "No files found over 100.0 MB.");
    assert.equal(await large.locator(".finder-move").count(), 0);
    // Error notices also go to the web view's own error reporting.
    assert.deepEqual(problems.errors, ["Error: 0 files moved to Recycle Bin (0 MB freed)."]);
    assertClean({ ...problems, errors: [] });
  }));

test("the shredder skips what it must and shows the caveat only for a shredded plain path", options, () =>
  withApp(async ({ page, host, problems }) => {
    const user = join(host.simRoot, "Users", "User");
    await mkdir(join(user, "Program Files", "App"), { recursive: true });
    await writeFile(join(user, "Program Files", "App", "app.exe"), "MZ");
    await mkdir(join(user, "Folder"), { recursive: true });
    await page.goto(host.url);
    await page.locator('.nav-entry[data-page="privacy"]').click();
    const box = page.getByTestId("file-shredder");
    const summary = box.getByTestId("shred-summary");

    await host.script({ open_dialog: [join(user, "Program Files", "App", "app.exe"), join(user, "missing.txt"), join(user, "Folder")] });
    await box.getByRole("button", { name: "Choose files..." }).click();
    await summary.filter({ hasText: /^0 destroyed, 3 skipped$/ }).waitFor();
    assert.equal(await toast(page, "files destroyed").textContent(), "0 files destroyed (0 MB)");
    assert.equal(await toastKind(page, "files destroyed"), "error");
    assert.equal(await box.getByTestId("ssd-caveat").count(), 0);
    assert.equal(await exists(join(user, "Program Files", "App", "app.exe")), true);

    await writeFile(join(user, "secret.txt"), "x".repeat(4096));
    await host.script({ open_dialog: [join(user, "secret.txt")] });
    await box.getByRole("button", { name: "Choose files..." }).click();
    await summary.filter({ hasText: /^1 destroyed, 0 skipped$/ }).waitFor();
    await box.getByTestId("ssd-caveat").waitFor();
    assert.equal(await toastKind(page, "1 files destroyed"), "success");
    assert.equal(await exists(join(user, "secret.txt")), false);
    await screenshot(page, "privacy-shredder.png");
    assert.deepEqual(problems.errors, ["Error: 0 files destroyed (0 MB)"]);
    assertClean({ ...problems, errors: [] });
  }));
