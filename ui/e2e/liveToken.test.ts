import type { Page } from "@playwright/test";
import type { RunningFakes } from "./fakes/start";
import { expect, test } from "./setup.helpers";
import { calls, openWindow } from "./support/fakeCore";

// A live session that outlives its id token, against the fake identity provider and the
// AI-service fake, which refuses an expired token at the upgrade.

// The fakes' certificate is made for this run.
test.use({ ignoreHTTPSErrors: true });
test.setTimeout(90_000);

/** Opens a live help page whose stored id token expired a minute ago. */
async function openWithExpiredToken(
  page: Page,
  fakes: RunningFakes,
  refuse?: Record<string, string>,
) {
  const user = fakes.info.users[0];
  fakes.identity.setTokenLifetime(-60);
  const tokens = fakes.identity.issueTokens(user.email);
  // Renewed tokens live 30 s: close enough to their end that every connect renews.
  fakes.identity.setTokenLifetime(30);
  fakes.identity.server.clearLog();
  fakes.help.reset();
  const pageSettings = { ...fakes.info.env };
  delete pageSettings.TAVIK_TEST_TLS_CERT;
  await openWindow(page, "/contextualHelp/ch-long/", {
    windowLabel: "main",
    session: {
      userSession: {
        ...tokens,
        username: user.email,
        userId: user.userId,
        workspaceId: user.workspaces[0]?.id,
      },
    },
    pageSettings,
    refuse,
  });
}

const renewals = (fakes: RunningFakes) =>
  fakes.identity.log().filter((entry) => entry.operation === "InitiateAuth");
const send = (page: Page) => page.getByRole("button", { name: "Send" });

test.afterEach(({ fakes }) => {
  fakes.identity.setTokenLifetime(3600);
  fakes.identity.setReachability("up");
});

test("the token is renewed before the socket connects and again before a reconnection", async ({
  page,
  fakes,
}) => {
  await openWithExpiredToken(page, fakes);
  await page.getByRole("button", { name: "Start", exact: true }).click();
  await expect(send(page)).toBeEnabled();
  expect(fakes.help.connections()).toMatchObject([{ token: "valid" }]);
  expect(renewals(fakes)).toHaveLength(1);

  fakes.help.closeAll(1011);
  await expect(send(page)).toBeDisabled();
  // Retried after 2 s, with a token renewed once more.
  await expect(send(page)).toBeEnabled({ timeout: 10_000 });
  expect(fakes.help.connections()).toMatchObject([
    { token: "valid" },
    { token: "valid" },
  ]);
  expect(renewals(fakes)).toHaveLength(2);
  expect(fakes.help.violations()).toEqual([]);
});

test("a renewal that fails: no connection with the old token, the alert, and Start", async ({
  page,
  fakes,
}) => {
  await openWithExpiredToken(page, fakes);
  fakes.identity.setReachability("drop");
  await page.getByRole("button", { name: "Start", exact: true }).click();
  await expect(page.getByRole("alert")).toHaveText(
    "Your sign-in could not be renewed. Press Start to try again.",
  );
  await expect(
    page.getByRole("button", { name: "Start", exact: true }),
  ).toBeVisible();
  expect(fakes.help.connections()).toEqual([]);

  // The provider is back: Start renews and connects.
  fakes.identity.setReachability("up");
  await page.getByRole("button", { name: "Start", exact: true }).click();
  await expect(send(page)).toBeEnabled();
  await expect(page.getByRole("alert")).toHaveCount(0);
  expect(fakes.help.connections()).toMatchObject([{ token: "valid" }]);
});

test("renewed tokens that cannot be written: the session goes on and says so, and nobody is signed out", async ({
  page,
  fakes,
}) => {
  await openWithExpiredToken(page, fakes, {
    "plugin:store|set": "Failed to write the store: disk full",
  });
  await page.getByRole("button", { name: "Start", exact: true }).click();
  await expect(send(page)).toBeEnabled();
  expect(fakes.help.connections()).toMatchObject([{ token: "valid" }]);
  await expect(page.getByRole("alert")).toHaveText(
    "Your renewed sign-in could not be saved; it will be saved again at the next renewal.",
  );
  await expect(
    page.getByRole("button", { name: "Stop", exact: true }),
  ).toBeVisible();
  expect(await calls(page, "go_to_auth")).toEqual([]);
  expect(await calls(page, "plugin:store|delete")).toEqual([]);

  // The next renewal (for the reconnection) writes again.
  fakes.help.closeAll(1011);
  await expect(send(page)).toBeDisabled();
  await expect(send(page)).toBeEnabled({ timeout: 10_000 });
  expect(renewals(fakes)).toHaveLength(2);
  expect((await calls(page, "plugin:store|set")).length).toBeGreaterThanOrEqual(
    2,
  );
});
