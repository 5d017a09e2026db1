import type { Page } from "@playwright/test";
import { expect, openSignedIn, test } from "./setup.helpers";

// The session history and the details of both kinds, against the fake AI services'
// generated history of 95 sessions per kind (one every seven hours, newest first).

// Each worker starts the fake services first; CI machines may be slow.
test.describe.configure({ timeout: 90_000 });
test.use({ ignoreHTTPSErrors: true, timezoneId: "UTC" });

const pager = (page: Page) =>
  page.getByRole("navigation", { name: "Session pages" });

async function pageNumbers(page: Page): Promise<string[]> {
  const labels = await pager(page).getByRole("button").allTextContents();
  return labels
    .map((label) => label.trim())
    .filter((label) => /^\d+$/.test(label));
}

async function expectPage(page: Page, current: number, shown: number[]) {
  await expect(pager(page).locator("li[aria-current=page]")).toHaveText(
    String(current),
  );
  expect(await pageNumbers(page)).toEqual(shown.map(String));
}

test("pages through 95 interview sessions ten at a time", async ({
  page,
  fakes,
  sessions,
}, testInfo) => {
  const interview = sessions("interview");
  const user = await openSignedIn(page, fakes, "/sessions");
  const rows = page.getByRole("button", { name: /Interviewee Session/ });
  await expect(rows).toHaveCount(10);
  await expect(rows.first()).toContainText("2026-11-30 18:00");
  await expectPage(page, 1, [1, 2, 3, 4, 5]);
  await expect(
    pager(page).getByRole("button", { name: "Previous" }),
  ).toBeDisabled();
  await page.screenshot({ path: testInfo.outputPath("history.png") });

  await pager(page).getByRole("button", { name: "5", exact: true }).click();
  await expectPage(page, 5, [3, 4, 5, 6, 7]);
  await pager(page).getByRole("button", { name: "6", exact: true }).click();
  await expectPage(page, 6, [4, 5, 6, 7, 8]);
  // Session 51 is 50 × 7 hours older than the newest.
  await expect(rows.first()).toContainText("2026-11-16 04:00");

  await pager(page).getByRole("button", { name: "8", exact: true }).click();
  await pager(page).getByRole("button", { name: "10", exact: true }).click();
  await expectPage(page, 10, [6, 7, 8, 9, 10]);
  await expect(rows).toHaveCount(5);
  await expect(
    pager(page).getByRole("button", { name: "Next" }),
  ).toBeDisabled();
  await pager(page).getByRole("button", { name: "Previous" }).click();
  await expectPage(page, 9, [6, 7, 8, 9, 10]);

  const lists = interview
    .received()
    .filter((request) => request.path === "/get_session_ids_by_user_id");
  expect(
    lists.every((request) => request.authorized && request.status === 200),
  ).toBe(true);
  expect(lists.map((request) => request.query)).toContainEqual([
    ["user_id", user.userId],
    ["skip", "50"],
    ["limit", "10"],
    ["module", "interviewee"],
  ]);
});

test("a list with no more than ten sessions shows no pager; an empty one says so", async ({
  page,
  fakes,
  sessions,
}) => {
  const user = fakes.info.users[0];
  sessions("interview").control("history", { user_id: user.userId, count: 10 });
  sessions("help").control("history", { user_id: user.userId, count: 0 });
  await openSignedIn(page, fakes, "/sessions");
  await expect(
    page.getByRole("button", { name: /Interviewee Session/ }),
  ).toHaveCount(10);
  await expect(pager(page)).toHaveCount(0);

  await page.getByRole("button", { name: "Contextual Help" }).click();
  await expect(page.getByText("No sessions found")).toBeVisible();
  await expect(pager(page)).toHaveCount(0);
});

test("opens the details of both kinds from their own service", async ({
  page,
  fakes,
  sessions,
}, testInfo) => {
  const help = sessions("help");
  const user = fakes.info.users[0];
  // A help entry whose module says interview still opens as contextual help.
  help.control("list-answer", {
    user_id: user.userId,
    body: {
      sessions: [
        {
          session_id: "ch-0003",
          module: "interviewee",
          timestamp: "2026-11-30T04:00:00Z",
        },
      ],
      total_sessions: 1,
    },
  });
  await openSignedIn(page, fakes, "/sessions");

  await page
    .getByRole("button", { name: /Interviewee Session/ })
    .first()
    .click();
  await expect(page).toHaveURL(/\/sessions\/iv-0001\/?\?type=Interviewee$/);
  await expect(page.getByTestId("session-kind")).toHaveText("Interviewee");
  await expect(page.getByText("Nov 30, 2026 at 6:00 PM")).toBeVisible();
  await expect(page.getByTestId("session-metadata")).toHaveText(
    /Backend Developer 1\s*cv\.pdf/,
  );
  await expect(
    page.getByText("Can you explain how a hash map handles collisions?"),
  ).toBeVisible();
  await expect(page.locator("strong", { hasText: "chaining" })).toBeVisible();
  await expect(page.getByText("Resume uploaded")).toHaveCount(0);
  await page.screenshot({ path: testInfo.outputPath("interview-details.png") });

  await page.goBack();
  await page.getByRole("button", { name: "Contextual Help" }).click();
  const entry = page.getByRole("button", { name: /Interviewee Session/ });
  await expect(entry).toHaveCount(1);
  await entry.click();
  await expect(page).toHaveURL(
    /\/sessions\/ch-0003\/?\?type=Contextual(\+|%20)Help$/,
  );
  await expect(page.getByTestId("session-kind")).toHaveText("Contextual Help");
  await expect(page.getByText("Use Case", { exact: true })).toBeVisible();
  await expect(page.getByText("Quarterly planning meeting 3")).toBeVisible();
  await expect(page.getByTestId("session-metadata")).toHaveText("notes.md");
  expect(help.received().map((request) => request.path)).toContain(
    "/get_session_by_id",
  );
  await page.screenshot({ path: testInfo.outputPath("help-details.png") });

  // The chosen kind survives the round trip.
  await page.goBack();
  await expect(entry).toHaveCount(1);
});

test("details without a type come from the interview service with an empty kind", async ({
  page,
  fakes,
  sessions,
}) => {
  const interview = sessions("interview");
  interview.control("details-answer", {
    session_id: "iv-empty",
    body: { messages: [] },
  });
  await openSignedIn(page, fakes, "/sessions/iv-empty");
  await expect(page.getByTestId("session-kind")).toHaveText("");
  await expect(page.getByTestId("session-metadata")).toHaveCount(0);
  expect(interview.received().at(-1)?.query).toEqual([
    ["session_id", "iv-empty"],
  ]);
});

test("a message without a readable time shows no time; failed details show the alert", async ({
  page,
  fakes,
  sessions,
}, testInfo) => {
  const interview = sessions("interview");
  interview.control("details-answer", {
    session_id: "iv-undated",
    body: {
      messages: [
        { sender: "Interviewer", content: "Tell me about yourself." },
        {
          sender: "interview-ai",
          content: "I build compilers.",
          timestamp: "soon",
        },
      ],
    },
  });
  interview.control("details-answer", {
    session_id: "iv-down",
    status: 500,
    body: { detail: "Sessions are unavailable" },
  });
  await openSignedIn(page, fakes, "/sessions/iv-undated?type=Interviewee");
  await expect(page.getByText("I build compilers.")).toBeVisible();
  await expect(page.getByText("Tell me about yourself.")).toBeVisible();
  // Neither the current time nor "Invalid Date" stands in for the missing times.
  await expect(page.locator(".chat-footer:visible")).toHaveCount(0);
  await page.screenshot({ path: testInfo.outputPath("undated.png") });

  await page.goto("/sessions/iv-down?type=Interviewee");
  // After the query client's retries (1 s, 2 s and 4 s).
  await expect(page.getByRole("alert")).toHaveText("Sessions are unavailable", {
    timeout: 20_000,
  });
  await expect(page.getByLabel("Loading session")).toHaveCount(0);
});
