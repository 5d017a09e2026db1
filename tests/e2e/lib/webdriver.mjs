// A minimal W3C WebDriver client for the end-to-end tests, over WebKitWebDriver and
// plain fetch. Everything listens on 127.0.0.1 only.
//
//   startDriver({ env, port? })           -> driver   starts `WebKitWebDriver` on a free
//                                                     port; `env` is the environment of the
//                                                     driver and so of the program it starts
//   driver.stop()                         -> Promise  ends the driver (and its sessions)
//   newSession(driver, { binary, args })  -> session  launches `binary` under automation
//                                                     (capability webkitgtk:browserOptions)
//   session.executeScript(body, args)     -> value    runs `body` as a function body in the
//                                                     page; `arguments` holds `args`
//   session.executeAsyncScript(body, args)-> value    the last argument is the callback
//   session.invoke(cmd, args)             -> {ok}|{error}  the page's bridge call
//                                                     (window.__TAVIK_INTERNALS__.invoke)
//   session.findElement(css)              -> elementId
//   session.click(elementId)
//   session.elementText(elementId)        -> string
//   session.windowHandles()               -> [handle]
//   session.windowHandle()                -> handle
//   session.switchToWindow(handle)
//   session.screenshot(path?)             -> Buffer (PNG), also written to `path`
//   session.delete()                               ends the session (and the program)
//   waitFor(fn, { timeout, interval, what }) -> the first truthy value of async `fn`
//   runProgram({ env, binary }, body)     -> string   starts a driver and a session, awaits
//                                                     body(session, driver), ends both and
//                                                     returns the driver's output
//
// A WebDriver error rejects with an Error whose `webdriverError` is the W3C error code.

import { spawn } from "node:child_process";
import { writeFile } from "node:fs/promises";
import net from "node:net";

const HOST = "127.0.0.1";

export async function freePort() {
  return await new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, HOST, () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The default limit allows for the real program starting on a loaded machine.
export async function waitFor(fn, { timeout = 30000, interval = 100, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await fn();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await new Promise((r) => setTimeout(r, interval));
  }
  throw new Error(`timed out waiting for ${what}` + (lastError ? `: ${lastError.message}` : ""));
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let payload;
  try {
    payload = text ? JSON.parse(text) : {};
  } catch {
    throw new Error(`${method} ${path}: not JSON (${response.status}): ${text.slice(0, 200)}`);
  }
  const value = payload.value;
  if (!response.ok) {
    const error = new Error(`${method} ${path}: ${value?.error ?? response.status}: ${value?.message ?? text}`);
    error.webdriverError = value?.error;
    throw error;
  }
  return value;
}

export async function startDriver({ env = process.env, port } = {}) {
  port = port ?? (await freePort());
  const child = spawn("WebKitWebDriver", [`--port=${port}`, `--host=${HOST}`], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const base = `http://${HOST}:${port}`;
  await waitFor(
    async () => {
      if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${output}`);
      const status = await request(base, "GET", "/status");
      return status && status.ready !== undefined;
    },
    { timeout: 10000, what: "WebKitWebDriver to listen" },
  );
  return {
    base,
    port,
    output: () => output,
    async stop() {
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
        if (child.exitCode === null) child.kill("SIGKILL");
      }
    },
  };
}

export async function newSession(driver, { binary, args = [] }) {
  const created = await request(driver.base, "POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": { binary, args, useOverlayScrollbars: true },
      },
    },
  });
  const base = `${driver.base}/session/${created.sessionId}`;
  const call = (method, path, body) => request(base, method, path, body);
  return {
    id: created.sessionId,
    capabilities: created.capabilities,
    executeScript: (script, args = []) => call("POST", "/execute/sync", { script, args }),
    executeAsyncScript: (script, args = []) => call("POST", "/execute/async", { script, args }),
    invoke(cmd, args) {
      return call("POST", "/execute/async", {
        script: `const done = arguments[arguments.length - 1];
          window.__TAVIK_INTERNALS__.invoke(arguments[0], arguments[1]).then(
            (value) => done({ ok: value === undefined ? null : value }),
            (error) => done({ error }));`,
        args: [cmd, args ?? {}],
      });
    },
    async findElement(css) {
      const found = await call("POST", "/element", { using: "css selector", value: css });
      return Object.values(found)[0];
    },
    click: (elementId) => call("POST", `/element/${elementId}/click`, {}),
    elementText: (elementId) => call("GET", `/element/${elementId}/text`),
    windowHandles: () => call("GET", "/window/handles"),
    windowHandle: () => call("GET", "/window"),
    switchToWindow: (handle) => call("POST", "/window", { handle }),
    async screenshot(path) {
      const png = Buffer.from(await call("GET", "/screenshot"), "base64");
      if (path) await writeFile(path, png);
      return png;
    },
    async delete() {
      await call("DELETE", "");
    },
  };
}

export async function runProgram({ env, binary }, body) {
  const driver = await startDriver({ env });
  let session;
  try {
    session = await newSession(driver, { binary });
    await body(session, driver);
  } finally {
    if (session) await session.delete().catch(() => {});
    await driver.stop();
  }
  return driver.output();
}
