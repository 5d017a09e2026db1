import { expect, type ConsoleMessage, type Page } from "@playwright/test";
import type { LogEntry } from "./fakes/http";
import type { RunningFakes } from "./fakes/start";
import { calls, openWindow } from "./support/fakeCore";
import {
  answerDialogsWith,
  askedDialogs,
  openSignedIn,
  test,
} from "./setup.helpers";

// Sign-in and sign-out against the fake identity provider (real SRP) and backends.

test.use({ ignoreHTTPSErrors: true, viewport: { width: 950, height: 550 } });
// The secure-remote-password exchange is slow in the page's JavaScript, and the
// identity library waits between its retries of a refused answer.
test.describe.configure({ timeout: 90_000 });
const SIGN_IN = { timeout: 45_000 };

interface Logged {
  service: string;
  entry: LogEntry;
}

function clearLogs(fakes: RunningFakes) {
  fakes.identity.server.clearLog();
  fakes.backend.accountApi.clearLog();
  fakes.backend.mainApi.clearLog();
}

/** Every request the fakes saw, in order, as "service operation-or-path". */
function requests(fakes: RunningFakes): string[] {
  const all: Logged[] = [
    ...fakes.identity.log().map((entry) => ({ service: "identity", entry })),
    ...fakes.backend.accountApi
      .log()
      .map((entry) => ({ service: "account", entry })),
    ...fakes.backend.mainApi.log().map((entry) => ({ service: "main", entry })),
  ];
  return all
    .filter(({ entry }) => entry.method !== "OPTIONS")
    .sort((a, b) => a.entry.at.localeCompare(b.entry.at))
    .map(({ service, entry }) =>
      service === "identity"
        ? `identity ${String(entry.operation)}${entry.challenge ? ` ${String(entry.challenge)}` : ""}`
        : `${service} ${entry.method} ${entry.path}`,
    );
}

async function storedSession(page: Page): Promise<unknown> {
  return page.evaluate(() => {
    const core = (
      window as unknown as {
        __fakeCore: {
          state: {
            stores: Map<number, { path: string; data: Map<string, unknown> }>;
          };
        };
      }
    ).__fakeCore;
    for (const entry of core.state.stores.values())
      if (entry.path === ".session") return entry.data.get("userSession");
    return undefined;
  });
}

function collectConsole(page: Page): string[] {
  const lines: string[] = [];
  page.on("console", (message: ConsoleMessage) => lines.push(message.text()));
  return lines;
}

async function openSignIn(
  page: Page,
  fakes: RunningFakes,
  refuse?: Record<string, string>,
) {
  clearLogs(fakes);
  const pageSettings = { ...fakes.info.env };
  delete pageSettings.TAVIK_TEST_TLS_CERT;
  await openWindow(page, "/auth/step1", {
    windowLabel: "auth",
    pageSettings,
    refuse,
  });
  await page.getByRole("button", { name: "Get Started" }).click();
  await expect(page).toHaveURL(/\/auth\/step2\/?$/);
}

async function signIn(page: Page, email: string, password: string) {
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Submit" }).click();
}

const seeded = (fakes: RunningFakes, email: string) => {
  const user = fakes.info.users.find((u) => u.email === email);
  if (!user) throw new Error(`no seeded user ${email}`);
  return user;
};

/** Signs in the user with SMS verification, up to the code page. */
async function openCodePage(page: Page, fakes: RunningFakes) {
  const grace = seeded(fakes, "grace@example.test");
  await openSignIn(page, fakes);
  await signIn(page, grace.email, grace.password);
  await expect(page).toHaveURL(/\/auth\/step3\/?$/, SIGN_IN);
  return grace;
}

test("a sign-in stores the session and switches to the main window", async ({
  page,
  fakes,
}) => {
  const lines = collectConsole(page);
  const ada = seeded(fakes, "ada@example.test");
  await openSignIn(page, fakes);
  await expect(
    page.getByRole("link", { name: fakes.info.supportEmail }),
  ).toHaveAttribute("href", `mailto:${fakes.info.supportEmail}`);

  await signIn(page, "Ada@Example.test", ada.password);

  await expect.poll(() => calls(page, "go_to_main"), SIGN_IN).toHaveLength(1);
  const session = (await storedSession(page)) as Record<string, unknown>;
  expect(Object.keys(session)).toEqual([
    "accessToken",
    "expireAt",
    "idToken",
    "refreshToken",
    "username",
    "userId",
    "workspaceId",
  ]);
  expect(session).toMatchObject({
    username: "Ada@Example.test",
    userId: "1001",
    workspaceId: 41,
  });
  const idClaims = JSON.parse(
    Buffer.from(String(session.idToken).split(".")[1], "base64url").toString(),
  ) as { exp: number };
  expect(session.expireAt).toBe(idClaims.exp);
  expect(String(session.expireAt)).toHaveLength(10);

  // The e-mail check comes first; the look-ups follow the sign-in, one after the other.
  const sent = requests(fakes);
  const signInStart = sent.indexOf("identity InitiateAuth");
  expect(
    sent
      .slice(0, signInStart)
      .every((r) => r === "main POST /api/v3/user/check"),
  ).toBe(true);
  expect(signInStart).toBeGreaterThan(0);
  expect(sent.slice(signInStart)).toEqual([
    "identity InitiateAuth",
    "identity RespondToAuthChallenge PASSWORD_VERIFIER",
    "account GET /api/v1/user-account/settings",
    "main POST /api/v1/login",
  ]);
  for (const line of lines) {
    for (const secret of [
      ada.password,
      session.idToken,
      session.accessToken,
      session.refreshToken,
    ]) {
      expect(line).not.toContain(String(secret));
    }
  }
});

test.describe("a failed sign-in stores nothing and keeps the form", () => {
  const cases = [
    {
      name: "wrong password",
      email: "ada@example.test",
      password: "Wrong-password-1",
      failNext: undefined,
      logged: "Login failed: Incorrect username or password.",
      alert: "Incorrect username or password.",
    },
    {
      name: "no workspace",
      email: "alan@example.test",
      password: undefined,
      failNext: undefined,
      logged: "Login failed: Failed to fetch user information",
      alert: "Failed to fetch user information",
    },
    {
      name: "the account API answering 500",
      email: "ada@example.test",
      password: undefined,
      failNext: "/api/v1/user-account/settings",
      logged: "Login failed: Request failed with status code 500 (500, GET ",
      alert: "Account service is down",
    },
  ];
  for (const { name, email, password, failNext, logged, alert } of cases) {
    test(name, async ({ page, fakes }, testInfo) => {
      const lines = collectConsole(page);
      await openSignIn(page, fakes);
      if (failNext) {
        fakes.backend.accountApi.failNext(failNext, 500, 1, {
          message: "Account service is down",
        });
      }
      const typed = password ?? seeded(fakes, email).password;
      await signIn(page, email, typed);

      await expect(page.getByRole("alert")).toHaveText(alert, SIGN_IN);
      await page.screenshot({ path: testInfo.outputPath("failed.png") });
      expect(lines.some((line) => line.startsWith(logged))).toBe(true);
      expect(await storedSession(page)).toBeUndefined();
      expect(await calls(page, "go_to_main")).toEqual([]);
      await expect(page).toHaveURL(/\/auth\/step2\/?$/);
      await expect(page.getByLabel("Email")).toHaveValue(email);
      await expect(page.getByLabel("Password")).toHaveValue(typed);
      await expect(page.getByRole("button", { name: "Submit" })).toBeEnabled();
      expect(lines.join("\n")).not.toContain(typed);
    });
  }
});

test("a main window that cannot be opened after the sign-in is shown, and Submit tries again", async ({
  page,
  fakes,
}) => {
  const ada = seeded(fakes, "ada@example.test");
  await openSignIn(page, fakes, {
    go_to_main: "Failed to create the main window",
  });
  await signIn(page, ada.email, ada.password);

  await expect(page.getByRole("alert")).toHaveText(
    "The main window could not be opened: Failed to create the main window",
    SIGN_IN,
  );
  await expect(page).toHaveURL(/\/auth\/step2\/?$/);
  expect(await storedSession(page)).toMatchObject({ username: ada.email });
  await expect(page.getByRole("button", { name: "Submit" })).toBeEnabled();
});

test("an SMS challenge leads to the code page, whose code completes the sign-in", async ({
  page,
  fakes,
}) => {
  const lines = collectConsole(page);
  const grace = await openCodePage(page, fakes);
  await expect(
    page.getByRole("heading", { name: "Verify Your Account" }),
  ).toBeVisible();
  const verify = page.getByRole("button", { name: "Verify Code" });

  await page.getByLabel("Digit 1").click();
  await page.keyboard.type(grace.smsCode!.slice(0, 5));
  await expect(page.getByText("Code must be 6 digits long")).toBeVisible();
  await expect(verify).toBeDisabled();
  await page.keyboard.type(grace.smsCode!.slice(5));
  await expect(verify).toBeEnabled();
  await verify.click();

  await expect.poll(() => calls(page, "go_to_main"), SIGN_IN).toHaveLength(1);
  expect(await storedSession(page)).toMatchObject({
    username: grace.email,
    userId: grace.userId,
    workspaceId: 51,
  });
  expect(requests(fakes).filter((r) => r.startsWith("identity"))).toEqual([
    "identity InitiateAuth",
    "identity RespondToAuthChallenge PASSWORD_VERIFIER",
    "identity RespondToAuthChallenge SMS_MFA",
  ]);
  expect(lines).toContain("code details: SMS_MFA");
  expect(lines.join("\n")).not.toContain(grace.smsCode!);
});

test("after a look-up failed behind an accepted code, 'Verify Code' finishes the sign-in without sending the code again", async ({
  page,
  fakes,
}) => {
  const grace = await openCodePage(page, fakes);

  // A wrong code first: the provider's message, and the challenge stays open.
  await page.getByLabel("Digit 1").click();
  await page.keyboard.type("000000");
  const verify = page.getByRole("button", { name: "Verify Code" });
  await verify.click();
  await expect(page.getByRole("alert")).toHaveText(
    "Invalid code received for user",
    SIGN_IN,
  );

  await page.getByLabel("Digit 1").click();
  for (let i = 0; i < 6; i += 1) await page.keyboard.press("Backspace");
  await page.getByLabel("Digit 1").click();
  await page.keyboard.type(grace.smsCode!);
  fakes.backend.mainApi.failNext("/api/v1/login", 500, 1, {
    message: "Workspaces are unavailable",
  });
  await verify.click();
  await expect(page.getByRole("alert")).toHaveText(
    "Workspaces are unavailable",
    SIGN_IN,
  );
  expect(await storedSession(page)).toBeUndefined();

  await verify.click();
  await expect.poll(() => calls(page, "go_to_main"), SIGN_IN).toHaveLength(1);
  await expect(page.getByRole("alert")).toHaveCount(0);
  expect(await storedSession(page)).toMatchObject({
    username: grace.email,
    userId: grace.userId,
  });
  expect(requests(fakes).filter((r) => r.startsWith("identity"))).toEqual([
    "identity InitiateAuth",
    "identity RespondToAuthChallenge PASSWORD_VERIFIER",
    "identity RespondToAuthChallenge SMS_MFA",
    "identity RespondToAuthChallenge SMS_MFA",
  ]);
});

test("'Resend' on the code page goes back to the sign-in form", async ({
  page,
  fakes,
}) => {
  await openCodePage(page, fakes);
  await page.getByRole("button", { name: "Resend" }).click();
  await expect(page).toHaveURL(/\/auth\/step2\/?$/);
  await expect(page.getByLabel("Email")).toHaveValue("");
});

test("the e-mail check runs once, 800 ms after the last of two quick blurs", async ({
  page,
  fakes,
}) => {
  await openSignIn(page, fakes);
  const email = page.getByLabel("Email");
  const checks = () =>
    fakes.backend.mainApi
      .log()
      .filter(
        (entry) =>
          entry.path === "/api/v3/user/check" && entry.method === "POST",
      );

  await email.fill("nobody@example.test");
  // Both blurs happen in the page, so the 300 ms between them are not stretched by
  // the test's round trips.
  const lastBlur = await page.evaluate(async () => {
    const field = (id: string) => document.getElementById(id) as HTMLElement;
    field("password").focus();
    await new Promise((resolve) => setTimeout(resolve, 300));
    field("email").focus();
    field("password").focus();
    return Date.now();
  });

  await expect.poll(() => checks().length).toBe(1);
  expect(Date.parse(checks()[0].at) - lastBlur).toBeGreaterThanOrEqual(750);
  await page.waitForTimeout(1000);
  expect(checks()).toHaveLength(1);
  expect(checks()[0].authorization).toBe("none");

  // An address without an account shows the service's message and cannot be sent.
  await expect(page.getByText("User does not exist")).toBeVisible();
  await page.getByLabel("Password").fill("long-enough");
  await page.getByRole("button", { name: "Submit" }).click({ force: true });
  await page.waitForTimeout(300);
  expect(fakes.identity.log()).toEqual([]);
});

test("a malformed address shows 'Invalid input' and leaving the field still checks it", async ({
  page,
  fakes,
}) => {
  await openSignIn(page, fakes);
  await page.getByLabel("Email").fill("not-an-address");
  await page.getByLabel("Password").focus();
  await expect(page.getByText("Invalid input")).toBeVisible();
  await expect
    .poll(
      () =>
        fakes.backend.mainApi.log().filter((e) => e.method === "POST").length,
    )
    .toBe(1);
});

test("a failed e-mail check shows its failure under the field", async ({
  page,
  fakes,
}) => {
  await openSignIn(page, fakes);
  fakes.backend.mainApi.failNext("/api/v3/user/check", 500);
  await page.getByLabel("Email").fill("ada@example.test");
  await page.getByLabel("Password").focus();
  await expect(
    page.getByText("Request failed with status code 500"),
  ).toBeVisible();
  await expect(page.getByRole("button", { name: "Submit" })).toBeDisabled();
});

test.describe("sign-out from the profile page", () => {
  for (const answer of [true, false]) {
    test(`answering ${answer ? "yes" : "no"}`, async ({ page, fakes }) => {
      await openSignedIn(page, fakes, "/profile", { dialogAnswer: answer });
      await page.getByRole("button", { name: "Sign out" }).click();
      await expect.poll(() => askedDialogs(page)).toHaveLength(1);
      expect((await askedDialogs(page))[0]).toEqual({
        message: "Are you sure you want logout?",
        title: "Logout",
        kind: "warning",
        okLabel: "Logout",
      });
      if (answer) {
        await expect.poll(() => calls(page, "go_to_auth")).toHaveLength(1);
        expect(await storedSession(page)).toBeUndefined();
      } else {
        await page.waitForTimeout(300);
        expect(await calls(page, "go_to_auth")).toEqual([]);
        expect(await storedSession(page)).toBeDefined();
        await expect(page).toHaveURL(/\/profile\/?$/);
      }
    });
  }
});

test("a sign-out whose auth window cannot be opened says so on the profile page", async ({
  page,
  fakes,
}) => {
  const ada = seeded(fakes, "ada@example.test");
  const pageSettings = { ...fakes.info.env };
  delete pageSettings.TAVIK_TEST_TLS_CERT;
  await answerDialogsWith(page, true);
  await openWindow(page, "/profile", {
    windowLabel: "main",
    session: {
      userSession: {
        ...fakes.identity.issueTokens(ada.email),
        username: ada.email,
        userId: ada.userId,
        workspaceId: 41,
      },
    },
    pageSettings,
    refuse: { go_to_auth: "Failed to create the auth window" },
  });
  await page.getByRole("button", { name: "Sign out" }).click();

  await expect(page.getByRole("alert")).toHaveText(
    "The auth window could not be opened: Failed to create the auth window",
  );
  await expect(page).toHaveURL(/\/profile\/?$/);
  expect(await calls(page, "go_to_auth")).toHaveLength(1);
  expect(await storedSession(page)).toBeUndefined();
});

test.describe("token renewal in the main window", () => {
  /** Opens the profile page of a user whose stored id token expired a minute ago. */
  async function openWithExpiredToken(
    page: Page,
    fakes: RunningFakes,
    refuse?: Record<string, string>,
  ) {
    const ada = seeded(fakes, "ada@example.test");
    fakes.identity.setTokenLifetime(-60);
    const tokens = fakes.identity.issueTokens(ada.email);
    fakes.identity.setTokenLifetime(3600);
    clearLogs(fakes);
    const pageSettings = { ...fakes.info.env };
    delete pageSettings.TAVIK_TEST_TLS_CERT;
    const session = {
      ...tokens,
      username: ada.email,
      userId: ada.userId,
      workspaceId: 41,
    };
    await openWindow(page, "/profile", {
      windowLabel: "main",
      session: { userSession: session },
      pageSettings,
      refuse,
    });
    return session;
  }

  test.afterEach(({ fakes }) => fakes.identity.setRefreshRefused(false));

  test("an expired id token is renewed before the request and the record rewritten", async ({
    page,
    fakes,
  }) => {
    const old = await openWithExpiredToken(page, fakes);
    await expect(page.getByText("Ada Lovelace")).toBeVisible(SIGN_IN);

    const renewed = (await storedSession(page)) as Record<string, unknown>;
    expect(renewed).toMatchObject({
      username: old.username,
      userId: old.userId,
      workspaceId: 41,
      refreshToken: old.refreshToken,
    });
    expect(renewed.idToken).not.toBe(old.idToken);
    // The profile page's two queries (two clients) waited for one renewal.
    const [first, ...rest] = requests(fakes);
    expect(first).toBe("identity InitiateAuth");
    expect(rest.sort()).toEqual([
      "account GET /api/v1/user-account/settings",
      "main POST /api/v1/login",
    ]);
  });

  test("a sign-out while the provider is slow to renew leaves no session", async ({
    page,
    fakes,
  }) => {
    const lines = collectConsole(page);
    const answerRefresh = fakes.identity.holdRefreshes();
    try {
      await answerDialogsWith(page, true);
      await openWithExpiredToken(page, fakes);
      await expect.poll(() => fakes.identity.heldRefreshes()).toBe(1);

      await page.getByRole("button", { name: "Sign out" }).click();
      await expect.poll(() => calls(page, "go_to_auth")).toHaveLength(1);
      expect(await storedSession(page)).toBeUndefined();
    } finally {
      answerRefresh();
    }

    // The renewal's answer comes after the sign-out: it is dropped, not written back.
    await expect
      .poll(() => lines.some((l) => l.startsWith("❌ Token refresh failed:")))
      .toBe(true);
    expect(await calls(page, "plugin:store|set")).toEqual([]);
    expect(await calls(page, "go_to_auth")).toHaveLength(1);
    // No record is what makes the next start open the auth window.
    expect(await storedSession(page)).toBeUndefined();
    expect(requests(fakes).filter((r) => r.startsWith("identity"))).toEqual([
      "identity InitiateAuth",
    ]);
  });

  test("renewed tokens that cannot be written keep the user signed in and say so", async ({
    page,
    fakes,
  }) => {
    const old = await openWithExpiredToken(page, fakes, {
      "plugin:store|set": "Failed to write the store: disk full",
    });

    // The profile's requests went out with the renewed token.
    await expect(page.getByText("Ada Lovelace")).toBeVisible(SIGN_IN);
    await expect(page.getByRole("alert")).toHaveText(
      "Your renewed sign-in could not be saved; it will be saved again at the next renewal.",
    );
    expect(await calls(page, "go_to_auth")).toEqual([]);
    expect(await storedSession(page)).toEqual(old);
  });

  test("a refused refresh token signs out to the auth window", async ({
    page,
    fakes,
  }) => {
    const lines = collectConsole(page);
    fakes.identity.setRefreshRefused(true);
    const old = await openWithExpiredToken(page, fakes);

    await expect.poll(() => calls(page, "go_to_auth"), SIGN_IN).toHaveLength(1);
    expect(await storedSession(page)).toBeUndefined();
    expect(
      fakes.backend.mainApi.log().filter((e) => e.method !== "OPTIONS"),
    ).toEqual([]);
    expect(lines.some((l) => l.startsWith("❌ Token refresh failed:"))).toBe(
      true,
    );
    for (const line of lines) {
      expect(line).not.toContain(old.refreshToken);
      expect(line).not.toContain(old.idToken);
    }
  });
});

test.describe("screenshots of the sign-in pages", () => {
  const pages = [
    ["/auth/step1", "Welcome to Tavik AI"],
    ["/auth/step2", "Tavik AI"],
    ["/auth/step3", "Verify Your Account"],
    ["/auth/mac", "Welcome to Tavik AI"],
  ];
  for (const [path, heading] of pages) {
    test(path, async ({ page, fakes }, testInfo) => {
      const pageSettings = { ...fakes.info.env };
      delete pageSettings.TAVIK_TEST_TLS_CERT;
      await openWindow(page, path, { windowLabel: "auth", pageSettings });
      await expect(
        page.getByRole("heading", { name: heading, exact: true }),
      ).toBeVisible();
      await page.waitForTimeout(700);
      await page.screenshot({
        path: testInfo.outputPath(`${path.split("/").at(-1)}.png`),
      });
    });
  }
});
