// The account, its photo and menu, the password breach check and the tip, in Chromium against
// the real back end, with the harness's loopback stand-in for the web services.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { writeFile, mkdir } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { call, openMainPage, waitUntil, withApp } from "./harness.mjs";

const options = { timeout: 150_000 };
const ACCOUNT_STATUS_FAILED =
  "We couldn't verify your account status. What's shown here may be out of date — check your connection or try again later.";

const accountButton = (page) => page.getByRole("button", { name: "Account", exact: true });
const accountCalls = (service) => service.requests.filter((r) => r.path === "/api/account");

const open = openMainPage;

// Fills and sends the open menu's sign-in form.
async function fillSignIn(page, email, password, { keep = true } = {}) {
  await page.getByPlaceholder("Email").fill(email);
  await page.getByPlaceholder("Password").fill(password);
  if (!keep) await page.getByLabel("Keep me signed in").uncheck();
  await page.locator(".account-submit").click();
}

async function signIn(page, email, password, options) {
  await accountButton(page).click();
  await fillSignIn(page, email, password, options);
}

// Everything the page keeps in its web storage, as one text.
const webStorage = (page) =>
  page.evaluate(() =>
    JSON.stringify([localStorage, sessionStorage].map((store) => Object.entries(store))),
  );

test("a kept sign-in lives in the back end only; an unkept one ends with its page", options, () =>
  withApp(async ({ page, host, context, service }) => {
    service.reply("POST", "/api/auth/login", { body: { token: "tok-kept-1" } });
    // The refresh after the sign-in answers late: until then the address is unverified.
    service.reply("GET", "/api/account", { body: { email: "Ann@Example.test", emailVerified: true }, delayMs: 1500 });
    await open(page, host);
    await signIn(page, "ann@example.test", "correct horse");
    await page.getByText("Email not verified").waitFor();
    await page.getByText("Email verified").waitFor();
    await page.getByText("Ann@Example.test").waitFor();
    assert.deepEqual(JSON.parse(service.requests.find((r) => r.path === "/api/auth/login").body), {
      email: "ann@example.test",
      password: "correct horse",
    });
    assert.equal(await call(host, "read_account_token"), "tok-kept-1");
    assert.equal((await webStorage(page)).includes("tok-kept-1"), false);

    // Another page of the context starts signed in and asks with the kept token.
    const before = accountCalls(service).length;
    const second = await context.newPage();
    await open(second, host);
    await second.locator(".account-button .avatar-badge").waitFor();
    await waitUntil(() => accountCalls(service).length > before, "the second page's refresh");
    assert.equal(accountCalls(service).at(-1).headers.authorization, "Bearer tok-kept-1");
    await second.close();

    // Signing out there ends the kept session; an unkept one starts nowhere else.
    await page.getByRole("button", { name: "Log out" }).click();
    // The page drops its session at once and the kept token with a call of its own.
    await waitUntil(async () => (await call(host, "read_account_token")) === null, "the kept token's removal");
    service.reply("POST", "/api/auth/login", { body: { token: "tok-unkept-2" } });
    // The menu stays open after the sign-out, on its sign-in form.
    await fillSignIn(page, "bob@example.test", "12345678", { keep: false });
    await page.getByText("Log out").waitFor();
    assert.equal(await call(host, "read_account_token"), null);
    assert.equal((await webStorage(page)).includes("tok-unkept-2"), false);
    const third = await context.newPage();
    const counted = accountCalls(service).length;
    await open(third, host);
    await third.locator(".account-button .account-button-person").waitFor();
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(accountCalls(service).length, counted, "a signed-out page asks nothing");
    await third.close();
  }));

test("a clear token of an earlier version moves to the back end; a 401 signs out silently", options, () =>
  withApp(async ({ page, host, service, appData }) => {
    service.reply("GET", "/api/account", { body: { email: "old@example.test", emailVerified: false } });
    await open(page, host, { "zintrel-token": "legacy-tok", "zintrel-email": "old@example.test" });
    await page.locator(".account-button .avatar-badge").waitFor();
    await waitUntil(async () => (await call(host, "read_account_token")) === "legacy-tok", "the hand-over");
    assert.equal(await page.evaluate(() => localStorage.getItem("zintrel-token")), null);
    await waitUntil(() => accountCalls(service).length > 0, "the refresh");
    assert.equal(accountCalls(service)[0].headers.authorization, "Bearer legacy-tok");

    // A focus gain asks once more.
    const before = accountCalls(service).length;
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await waitUntil(() => accountCalls(service).length === before + 1, "the focus refresh");

    // A refused token: signed out without a notice, the kept token and the legacy photo gone.
    const dataDir = join(appData, "com.oskel.zintrel-app");
    await mkdir(dataDir, { recursive: true });
    await writeFile(join(dataDir, "avatar.jpg"), "legacy photo");
    service.reply("GET", "/api/account", { status: 401, body: { error: "expired" } });
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await page.locator(".account-button .account-button-person").waitFor();
    await waitUntil(() => !existsSync(join(dataDir, "avatar.jpg")), "the legacy photo's removal");
    // The token goes by a call of its own, sent beside the photo's.
    await waitUntil(async () => (await call(host, "read_account_token")) === null, "the kept token's removal");
    assert.equal(await page.locator(".toast").count(), 0);

    // Without a token a focus gain sends nothing.
    const after = accountCalls(service).length;
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(accountCalls(service).length, after);
  }));

test("a failing refresh keeps the account and says so; the forms check before they send", options, () =>
  withApp(async ({ page, host, service }) => {
    await call(host, "store_account_token", { token: "tok-500" });
    service.reply("GET", "/api/account", { status: 500, body: "oops" });
    await open(page, host, { "zintrel-email": "kim@example.test" });
    await page.locator(".toast", { hasText: ACCOUNT_STATUS_FAILED }).waitFor();
    await page.locator(".account-button .avatar-badge").waitFor();

    await accountButton(page).click();
    await page.getByRole("button", { name: "Log out" }).click();
    const sent = () => service.requests.filter((r) => r.path.startsWith("/api/auth/")).length;
    const cases = [
      ["a@b", "12345678", null, "Enter a valid email address."],
      ["a@b.c", "1234567", null, "Password must be at least 8 characters."],
      ["a@b.c", "12345678", { status: 502, body: "<html>Bad gateway</html>" }, "HTTP 502"],
      ["a@b.c", "12345678", { status: 400, body: { error: "x" } }, "x"],
    ];
    for (const [email, password, reply, text] of cases) {
      const before = sent();
      if (reply) service.reply("POST", "/api/auth/login", reply);
      await page.getByPlaceholder("Email").fill(email);
      await page.getByPlaceholder("Password").fill(password);
      await page.locator(".account-submit").click();
      await page.locator('.account-message[data-kind="error"]', { hasText: new RegExp(`^${text}$`) }).waitFor();
      assert.equal(sent(), before + (reply ? 1 : 0), `${email} / ${password}`);
    }
  }));

// An image of the given size drawn in the page: red left of the middle square, green inside,
// blue right of it (or all green for a square).
async function pngOf(page, width, height) {
  const dataUrl = await page.evaluate(
    ([w, h]) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      const g = canvas.getContext("2d");
      const side = Math.min(w, h);
      g.fillStyle = "#ff0000";
      g.fillRect(0, 0, w, h);
      g.fillStyle = "#00ff00";
      g.fillRect((w - side) / 2, (h - side) / 2, side, side);
      g.fillStyle = "#0000ff";
      g.fillRect((w + side) / 2, 0, w, h);
      return canvas.toDataURL("image/png");
    },
    [width, height],
  );
  return Buffer.from(dataUrl.split(",")[1], "base64");
}

// Size and colours of a stored photo: its type, width, height and the pixels at its corners.
const photoFacts = (page, dataUrl) =>
  page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const green = (x, y) => {
      const [r, gr, b] = g.getImageData(x, y, 1, 1).data;
      return gr > 200 && r < 60 && b < 60;
    };
    const last = image.naturalWidth - 2;
    return [url.slice(0, 23), image.naturalWidth, image.naturalHeight, [green(1, 1), green(last, 1), green(1, last), green(last, last)]];
  }, dataUrl);

test("the profile photo is cropped and scaled to 128 x 128; the menu's preferences apply", options, () =>
  withApp(async ({ page, host, service }) => {
    await call(host, "store_account_token", { token: "tok-photo" });
    service.reply("GET", "/api/account", { body: { email: "pia@example.test", emailVerified: true } });
    await open(page, host, { "zintrel-email": "pia@example.test" });
    await accountButton(page).click();
    const chooser = page.getByTestId("photo-chooser");
    for (const [width, height] of [[1000, 500], [64, 64]]) {
      await chooser.setInputFiles({ name: "me.png", mimeType: "image/png", buffer: await pngOf(page, width, height) });
      await page.locator(".account-menu-panel .avatar-badge-photo").waitFor();
      await waitUntil(async () => {
        const stored = await call(host, "read_avatar", { email: "pia@example.test" });
        return stored !== null && (await photoFacts(page, stored))[1] === 128;
      }, `the ${width} x ${height} photo`);
      const stored = await call(host, "read_avatar", { email: "pia@example.test" });
      assert.deepEqual(await photoFacts(page, stored), ["data:image/jpeg;base64,", 128, 128, [true, true, true, true]]);
    }
    await chooser.setInputFiles({ name: "notes.png", mimeType: "image/png", buffer: Buffer.from("just text") });
    await page.locator(".toast", { hasText: "Could not use that image as a profile photo." }).waitFor();
    await page.locator(".account-menu-panel .avatar-badge-photo").waitFor();

    await page.getByRole("button", { name: "Remove photo" }).click();
    await page.locator(".account-menu-panel .avatar-badge-photo").waitFor({ state: "detached" });
    assert.equal(await call(host, "read_avatar", { email: "pia@example.test" }), null);

    // Language and theme, with the menu left open.
    await page.getByRole("button", { name: "Deutsch" }).click();
    await page.getByRole("heading", { name: "Sprache" }).waitFor();
    await page.getByRole("button", { name: "Ocean Blue" }).click();
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "ocean_blue");
    assert.equal(await page.evaluate(() => localStorage.getItem("zintrel-theme")), "ocean_blue");

    await page.getByRole("switch").click();
    assert.equal(await page.evaluate(() => localStorage.getItem("zintrel-error-reports")), "on");
    await page.locator(".account-support").click();
    await waitUntil(async () => (await host.log()).opened_urls.length === 1, "the support page");
    assert.deepEqual((await host.log()).opened_urls, ["https://zintrel.test/support"]);
    await page.locator(".account-menu-panel").waitFor();

    // Escape closes the menu and gives the focus back to its button.
    await page.keyboard.press("Escape");
    await page.locator(".account-menu-panel").waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => document.activeElement?.className), "account-button");
    // A click outside the open panel only closes it: the sidebar entry under it stays unpressed.
    // (The button's name is German now.)
    await page.locator(".account-button").click();
    const entry = await page.locator('[data-page="privacy"]').boundingBox();
    await page.mouse.click(entry.x + entry.width / 2, entry.y + entry.height / 2);
    await page.locator(".account-menu-panel").waitFor({ state: "detached" });
    assert.equal(await page.locator('[aria-current="page"]').getAttribute("data-page"), "overview");
  }));

test("a legacy photo copy fills an account without one and is removed", options, () =>
  withApp(async ({ page, host, service }) => {
    await call(host, "store_account_token", { token: "tok-legacy" });
    service.reply("GET", "/api/account", { body: { email: "lee@example.test", emailVerified: true } });
    const photo = `data:image/jpeg;base64,${(await pngOf(page, 8, 8)).toString("base64")}`;
    await open(page, host, { "zintrel-email": "lee@example.test", "zintrel-avatar": photo });
    await waitUntil(async () => (await page.evaluate(() => localStorage.getItem("zintrel-avatar"))) === null, "the adoption");
    assert.equal(await call(host, "read_avatar", { email: "lee@example.test" }), photo);
  }));

test("the password check sends five characters of the hash; the tip opens only https pages", options, () =>
  withApp(async ({ page, host, service }) => {
    await open(page, host);
    await page.locator('[data-page="privacy"]').click();
    const field = page.getByPlaceholder("Paste a password to check");
    const result = page.locator(".password-check-result");
    for (const [line, text] of [
      ["1E4C9B93F3F0682250B6CF8331B7EE68FD8:42\r", "Found in 42 known breaches. Change it now, everywhere you use it."],
      ["1e4c9b93f3f0682250b6cf8331b7ee68fd8:42\r", "Not found in any known breach. Good sign."],
    ]) {
      service.reply("GET", "/range/5BAA6", { body: `0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n${line}\n` });
      await field.fill("password");
      await page.getByRole("button", { name: "Check", exact: true }).click();
      await result.filter({ hasText: text }).waitFor();
    }
    assert.deepEqual(
      service.requests.filter((r) => r.path.startsWith("/range")).map((r) => r.path),
      ["/range/5BAA6", "/range/5BAA6"],
    );

    await page.getByRole("button", { name: "Buy me a coffee" }).click();
    for (let i = 0; i < 3; i += 1) await page.getByRole("button", { name: "One coffee more" }).click();
    service.reply("POST", "/api/tip", { body: { url: "https://pay.example.test/tip?q=4" } });
    await page.getByRole("button", { name: "Fuel the next release" }).click();
    await waitUntil(async () => (await host.log()).opened_urls.length === 1, "the tip page");
    const tips = service.requests.filter((r) => r.path === "/api/tip");
    assert.deepEqual(JSON.parse(tips[0].body), { quantity: 4 });
    assert.equal(tips[0].headers.authorization, undefined);
    for (const url of ["file:///c:/x", "http://x.test"]) {
      service.reply("POST", "/api/tip", { body: { url } });
      await page.getByRole("button", { name: "Fuel the next release" }).click();
      await page.locator(".toast", { hasText: "The tip page address is not an https URL." }).first().waitFor();
    }
    await waitUntil(async () => (await page.locator(".toast").count()) === 2, "two refusals");
    assert.deepEqual((await host.log()).opened_urls, ["https://pay.example.test/tip?q=4"]);
  }));
