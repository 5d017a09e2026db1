import type { Page } from "@playwright/test";
import { calls } from "./support/fakeCore";
import { expect, openSignedIn, test } from "./setup.helpers";

// Answers of the wrong shape and pages that cannot be drawn: the window says so in an
// alert and keeps its own title bar, so it can still be moved and closed.

test.describe.configure({ timeout: 90_000 });
test.use({ ignoreHTTPSErrors: true, timezoneId: "UTC" });

// After the query client's retries (1 s, 2 s and 4 s).
const AFTER_RETRIES = { timeout: 25_000 };

async function expectTitleBar(page: Page) {
  await expect(page.getByText("Tavik Ai")).toBeVisible();
  await page.getByRole("button", { name: "Maximize" }).click();
  await expect
    .poll(
      async () => (await calls(page, "plugin:window|toggle_maximize")).length,
    )
    .toBeGreaterThan(0);
}

test.describe("the history list answering the wrong shape", () => {
  for (const [name, answer] of [
    [
      "an HTML page with 200",
      {
        contentType: "text/html; charset=utf-8",
        body: "<!doctype html><html><body><h1>Sign in to the Wi-Fi</h1></body></html>",
      },
    ],
    ["sessions that are no list", { body: { sessions: "none" } }],
  ] as const) {
    test(`${name} shows the alert under the title bar`, async ({
      page,
      fakes,
      sessions,
    }) => {
      const user = fakes.info.users[0];
      sessions("interview").control("list-answer", {
        user_id: user.userId,
        ...answer,
      });
      await openSignedIn(page, fakes, "/sessions");
      await expect(page.getByRole("alert")).toHaveText(
        "The interview service sent an answer the app cannot read.",
        AFTER_RETRIES,
      );
      await expect(page.getByText("No sessions found")).toHaveCount(0);
      await expect(page.getByText("Something went wrong!")).toHaveCount(0);
      await expectTitleBar(page);
    });
  }
});

test("a page whose file cannot be loaded shows the error view, and home is a click away", async ({
  page,
  fakes,
}, testInfo) => {
  // Every script of the home page loads; any other is refused from then on, across
  // the page's one reload for a missing file.
  const loaded = new Set<string>();
  let refusing = false;
  await page.route("**/assets/*.js", async (route) => {
    const url = route.request().url();
    if (refusing && !loaded.has(url)) return route.abort();
    loaded.add(url);
    return route.continue();
  });
  await openSignedIn(page, fakes, "/");
  await expect(
    page.getByLabel("Interviewee Sessions", { exact: true }),
  ).toBeVisible();
  refusing = true;

  await page.getByRole("link", { name: "Start" }).first().click();
  await expect(page.getByRole("alert")).toHaveText(
    "This page could not be shown.",
  );
  await expect(page).toHaveURL(/\/interviewee\/?$/);
  await expect(page.getByText("Something went wrong!")).toHaveCount(0);
  await expect(
    page.getByRole("navigation", { name: "Main navigation" }),
  ).toBeAttached();
  await page.screenshot({ path: testInfo.outputPath("route-error.png") });
  await expectTitleBar(page);

  await page.getByRole("button", { name: "Back to home" }).click();
  await expect(page).toHaveURL(/\/$/);
  await expect(
    page.getByLabel("Interviewee Sessions", { exact: true }),
  ).toBeVisible();
  await expect(page.getByText("This page could not be shown.")).toHaveCount(0);
});
