// End-to-end tests of the shell: the real GTK/WebKit shell in the test host
// (tests/shell/shell_test_host.cpp), driven through WebKitWebDriver.
// Needs TAVIK_SHELL_TEST_HOST and a display (scripts/with-test-env.sh).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { programPath, programSkipReason } from "./lib/program.mjs";
import { removeDir } from "./lib/scratch.mjs";
import { newSession, startDriver, waitFor } from "./lib/webdriver.mjs";
import { x11Windows } from "./lib/x11.mjs";

const host = programPath("TAVIK_SHELL_TEST_HOST");
const skip = programSkipReason("TAVIK_SHELL_TEST_HOST");
const outDir = process.env.TAVIK_E2E_OUT ?? path.join(os.tmpdir(), "tavik-e2e");

describe("shell", { skip }, () => {
  let driver;
  let session;
  let home;

  before(async () => {
    mkdirSync(outDir, { recursive: true });
    home = mkdtempSync(path.join(os.tmpdir(), "tavik-shell-e2e-"));
    driver = await startDriver({
      env: { ...process.env, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache") },
    });
    session = await newSession(driver, { binary: host });
    await waitFor(() => session.executeScript("return window.__pageStarted === true;"), {
      what: "the test page to start",
    });
  });

  after(async () => {
    if (session) await session.delete().catch(() => {});
    if (driver) await driver.stop();
    if (home) removeDir(home);
  });

  test("the bootstrap describes the window and carries the page globals", async () => {
    const internals = await session.executeScript(`const i = window.__TAVIK_INTERNALS__;
      return { windowLabel: i.windowLabel, webviewLabel: i.webviewLabel, platform: i.platform,
               settings: i.settings, origin: location.origin, href: location.href };`);
    assert.deepEqual(internals, {
      windowLabel: "main",
      webviewLabel: "main",
      platform: "linux",
      settings: { SERVICE_URL: "http://127.0.0.1:9/" },
      origin: "tavik://localhost",
      href: "tavik://localhost/",
    });
  });

  test("a command is answered with its value", async () => {
    assert.deepEqual(await session.invoke("echo", { text: "hi", list: [1, 2] }), {
      ok: { text: "hi", list: [1, 2] },
    });
    // A raw bytes payload arrives as bytes.
    const bytes = await session.executeAsyncScript(`const done = arguments[0];
      window.__TAVIK_INTERNALS__.invoke("echo", new Uint8Array([1, 2, 3, 250])).then(done, (e) => done("error: " + e));`);
    assert.equal(bytes, 4);
  });

  test("unknown, refused and dropped commands are rejected with their texts", async () => {
    assert.deepEqual(await session.invoke("x"), { error: "Command x not found" });
    assert.deepEqual(await session.invoke("plugin:window|set_size", { label: "main" }), {
      error: "Command plugin:window|set_size not allowed by ACL",
    });
    assert.deepEqual(await session.invoke("plugin:window|title", { label: "nowhere" }), {
      error: "window not found: nowhere",
    });
    assert.deepEqual(await session.invoke("plugin:window|title", { label: "main" }), { ok: "Shell Test" });
    assert.deepEqual(await session.invoke("drop_answer"), { error: "the command ended without an answer" });
    // A request over the size limit is refused before the core reads it.
    const oversized = await session.executeAsyncScript(`const done = arguments[0];
      window.__TAVIK_INTERNALS__.invoke("echo", { text: "x".repeat(2 << 20) }).then(done, (e) => done("error: " + e));`);
    assert.equal(oversized, "error: invalid request: larger than 1 MiB");
  });

  test("channel messages sent from a worker thread arrive in order", async () => {
    const count = 300;
    const received = await session.executeAsyncScript(
      `const [count, done] = arguments;
      const i = window.__TAVIK_INTERNALS__;
      const seen = [];
      const id = i.registerChannel((message) => {
        seen.push(message.seq);
        if (seen.length === count) done(seen);
      });
      i.invoke("push", { count, onEvent: { __tavikChannel: id } }).catch((e) => done("error: " + e));`,
      [count],
    );
    assert.deepEqual(received, Array.from({ length: count }, (_, n) => n));
  });

  test("a channel stops delivering once its page is gone", async () => {
    const held = await session.executeAsyncScript(`const done = arguments[0];
      const i = window.__TAVIK_INTERNALS__;
      window.__held = [];
      const id = i.registerChannel((message) => window.__held.push(message));
      i.invoke("hold", { onEvent: { __tavikChannel: id } })
        .then(() => i.invoke("send_held"))
        .then(() => new Promise((r) => setTimeout(r, 100)))
        .then(() => done(window.__held), (e) => done("error: " + e));`);
    assert.deepEqual(held, [{ held: true }]);

    await session.executeScript("location.reload();");
    await waitFor(() => session.executeScript("return window.__pageStarted === true && !window.__held;"), {
      what: "the reloaded page",
    });
    assert.deepEqual(await session.invoke("send_held"), { error: "the page that opened this channel is gone" });
  });

  test("navigation to another origin is refused and the page stays", async () => {
    await session.executeScript(`window.__stillHere = true; location.href = "http://127.0.0.1:9/elsewhere";`);
    await new Promise((r) => setTimeout(r, 1000));
    const state = await session.executeScript("return { href: location.href, still: window.__stillHere === true };");
    assert.deepEqual(state, { href: "tavik://localhost/", still: true });
  });

  test("a page route is answered with the document under its own address", async () => {
    const status = await session.executeAsyncScript(`const done = arguments[0];
      Promise.all([fetch("/some/route"), fetch("/assets/style.css")])
        .then(async ([page, css]) => done({ page: (await page.text()).includes("shell test page"),
          pageType: page.headers.get("content-type"), cssType: css.headers.get("content-type"),
          csp: page.headers.get("content-security-policy") }))
        .catch((e) => done({ error: String(e) }));`);
    assert.deepEqual(status, { page: true, pageType: "text/html", cssType: "text/css", csp: null });
  });

  test("the page is a secure context that can reach web services", async () => {
    const server = http.createServer((request, response) => {
      response.writeHead(200, { "content-type": "application/json", "access-control-allow-origin": "*" });
      response.end(JSON.stringify({ origin: request.headers.origin ?? null }));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const url = `http://127.0.0.1:${server.address().port}/ping`;
      const result = await session.executeAsyncScript(
        `const [url, done] = arguments;
        sessionStorage.setItem("k", "v");
        fetch(url).then((r) => r.json()).then((body) => done({
          secure: window.isSecureContext, uuid: typeof crypto.randomUUID === "function" && crypto.randomUUID().length,
          session: sessionStorage.getItem("k"), body,
        }), (e) => done({ error: String(e) }));`,
        [url],
      );
      assert.deepEqual(result, { secure: true, uuid: 36, session: "v", body: { origin: "tavik://localhost" } });
    } finally {
      server.close();
    }
  });

  test("the window is borderless, transparent-capable, titled and sized from its entry", () => {
    const windows = x11Windows("Shell Test");
    assert.equal(windows.length, 1);
    assert.deepEqual(
      (({ mapped, width, height, depth, title, decorated }) => ({ mapped, width, height, depth, title, decorated }))(
        windows[0],
      ),
      { mapped: true, width: 800, height: 500, depth: 32, title: "Shell Test", decorated: false },
    );
  });

  test("a screenshot of the window is not blank", async () => {
    const file = path.join(outDir, "shell-main.png");
    const png = await session.screenshot(file);
    assert.equal(png.subarray(1, 4).toString(), "PNG");
    const colours = Number(execFileSync("identify", ["-format", "%k", file], { encoding: "utf8" }));
    assert.ok(colours > 10, `only ${colours} colours in ${file}`);
  });

  test("window switches keep working and the driver's handles follow", async () => {
    const before = await session.windowHandles();
    assert.equal(before.length, 1);
    // The switch closes this page's own window, so its answer has nowhere to go.
    await session.executeScript(`window.__TAVIK_INTERNALS__.invoke("switch_to", { label: "second" });`);
    const handles = await waitFor(
      async () => {
        const now = await session.windowHandles();
        return now.length === 1 && now[0] !== before[0] ? now : null;
      },
      { what: "the driver to see only the second window" },
    );
    await session.switchToWindow(handles[0]);
    const page = await waitFor(
      () =>
        session.executeScript(
          "return window.__pageStarted ? { label: window.__TAVIK_INTERNALS__.windowLabel, path: location.pathname } : null;",
        ),
      { what: "the second window's page" },
    );
    assert.deepEqual(page, { label: "second", path: "/second/page" });
    const [second] = x11Windows("Shell Test").filter((w) => w.mapped);
    assert.equal(second.width, 640);
    assert.equal(second.height, 400);
    assert.deepEqual(await session.invoke("echo", { back: true }), { ok: { back: true } });
  });
});
