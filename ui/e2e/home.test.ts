import { calls } from "./support/fakeCore";
import { askedDialogs, expect, openSignedIn, test } from "./setup.helpers";

// The home dashboard and the profile page against the fake services.

// Each worker starts the fake services first; CI machines may be slow.
test.describe.configure({ timeout: 90_000 });
test.use({ ignoreHTTPSErrors: true, timezoneId: "UTC" });

const card = (page: import("@playwright/test").Page, label: string) =>
  page.getByLabel(label, { exact: true });

test("shows the session counts and the five latest sessions of each kind", async ({
  page,
  fakes,
  sessions,
}, testInfo) => {
  const user = fakes.info.users[0];
  const interview = sessions("interview");
  const help = sessions("help");
  interview.control("history", { user_id: user.userId, count: 1250 });
  await openSignedIn(page, fakes, "/");

  await expect(card(page, "Interviewee Sessions")).toContainText("1.25K");
  await expect(card(page, "Help Sessions")).toContainText("95");
  await expect(page.getByText("Last Interviewee")).toBeVisible();
  await expect(page.getByText("Last Contextual Help")).toBeVisible();
  const interviewRows = page.getByRole("button", { name: /^Interviewee\s/ });
  await expect(interviewRows).toHaveCount(5);
  await expect(interviewRows.first()).toContainText("Nov 30, 2026 at 6:00 PM");
  await expect(
    page.getByRole("button", { name: /^Contextual Help\s/ }),
  ).toHaveCount(5);
  await page.screenshot({ path: testInfo.outputPath("home.png") });

  // The cards and the lists share one request per kind, asked with skip 0 and limit 5.
  for (const fake of [interview, help]) {
    const lists = fake
      .received()
      .filter((request) => request.path === "/get_session_ids_by_user_id");
    expect(lists).toHaveLength(1);
    expect(lists[0].query.slice(0, 3)).toEqual([
      ["user_id", user.userId],
      ["skip", "0"],
      ["limit", "5"],
    ]);
  }

  await page
    .getByRole("button", { name: /^Contextual Help\s/ })
    .nth(1)
    .click();
  await expect(page).toHaveURL(
    /\/sessions\/ch-0002\/?\?type=Contextual(\+|%20)Help$/,
  );
  await expect(page.getByText("Quarterly planning meeting 2")).toBeVisible();
});

test("a user without sessions sees zero and the empty text; a failed list shows the alert", async ({
  page,
  fakes,
  sessions,
}, testInfo) => {
  const user = fakes.info.users[0];
  sessions("interview").control("list-answer", {
    user_id: user.userId,
    // A zero total wins over entries that came with it.
    body: {
      sessions: [
        {
          session_id: "iv-1",
          module: "interviewee",
          timestamp: "2026-01-01T00:00:00Z",
        },
      ],
      total_sessions: 0,
    },
  });
  sessions("help").control("list-answer", {
    user_id: user.userId,
    status: 500,
    body: { detail: "down" },
  });
  await openSignedIn(page, fakes, "/");
  await expect(card(page, "Interviewee Sessions")).toContainText("0");
  await expect(page.getByText("No Interviewee sessions founds.")).toBeVisible();
  await expect(
    page.getByRole("button", { name: /^Interviewee\s/ }),
  ).toHaveCount(0);
  // The help list gives up after the query client's retries (1 s, 2 s and 4 s): an
  // outage is said so in its card and its list, not shown as no sessions.
  const helpCard = card(page, "Help Sessions");
  await expect(helpCard.getByRole("alert")).toHaveText("down", {
    timeout: 20_000,
  });
  await expect(page.getByRole("alert")).toHaveCount(2);
  await expect(
    page.getByText("No Contextual Help sessions founds."),
  ).toHaveCount(0);
  await expect(helpCard).not.toContainText("0");
  await page.screenshot({ path: testInfo.outputPath("home-failed.png") });
});

test("the start links open the two set-up pages", async ({ page, fakes }) => {
  await openSignedIn(page, fakes, "/");
  await page.getByRole("link", { name: "Start" }).first().click();
  await expect(page.getByText("Interview Type")).toBeVisible();
  await page.goBack();
  await page.getByRole("link", { name: "Start" }).nth(1).click();
  await expect(page.getByText("Upload Documents")).toBeVisible();
});

test.describe("profile", () => {
  // Grace joined at noon UTC, which is already the next day at UTC+14.
  test.use({ timezoneId: "Pacific/Kiritimati" });

  test("shows the user with the joined date in local time", async ({
    page,
    fakes,
  }, testInfo) => {
    await openSignedIn(page, fakes, "/profile", {
      email: "grace@example.test",
    });
    const userCard = page.getByTestId("user-card");
    await expect(userCard).toContainText("Grace Hopper");
    await expect(userCard).toContainText("grace@example.test");
    await expect(userCard).toContainText("Joined 2025-06-02");
    await page.screenshot({ path: testInfo.outputPath("profile.png") });
  });

  for (const answer of [false, true]) {
    test(`answering ${answer ? "yes" : "no"} to the sign-out question ${answer ? "signs out" : "changes nothing"}`, async ({
      page,
      fakes,
    }) => {
      await openSignedIn(page, fakes, "/profile", { dialogAnswer: answer });
      await expect(page.getByTestId("user-card")).toContainText("Ada Lovelace");
      await page.getByRole("button", { name: "Sign out" }).click();
      await expect
        .poll(() => askedDialogs(page))
        .toEqual([
          expect.objectContaining({
            message: "Are you sure you want logout?",
            title: "Logout",
            kind: "warning",
            okLabel: "Logout",
          }),
        ]);
      if (answer) {
        await expect
          .poll(async () => (await calls(page, "go_to_auth")).length)
          .toBe(1);
        expect(await calls(page, "plugin:store|delete")).toEqual([
          expect.objectContaining({
            args: expect.objectContaining({ key: "userSession" }),
          }),
        ]);
      } else {
        // Give a wrongly started sign-out the time to show itself.
        await page.waitForTimeout(500);
        expect(await calls(page, "go_to_auth")).toEqual([]);
        expect(await calls(page, "plugin:store|delete")).toEqual([]);
        await expect(page.getByTestId("user-card")).toContainText(
          "Ada Lovelace",
        );
      }
    });
  }
});
