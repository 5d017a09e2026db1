import { expect, test, type Page } from "@playwright/test";
import { startAiService, type AiServiceFake } from "./fakes/aiService";
import { signToken } from "./fakes/jwt";
import { makeTestCertificate, type TestCertificate } from "./fakes/tls";
import { calls, openWindow } from "./support/fakeCore";

// Answers as the live page draws them, in Chromium, from frames of the AI-service fake:
// markup that would run script must not, and the rest of the answer still shows.

test.use({ ignoreHTTPSErrors: true });

let cert: TestCertificate;
let interview: AiServiceFake;

test.beforeAll(async () => {
  cert = await makeTestCertificate();
  interview = await startAiService({ role: "interview", tls: cert });
});

test.afterAll(async () => {
  await interview?.close();
  await cert?.dispose();
});

async function openConnected(page: Page) {
  const dialogs: string[] = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss();
  });
  await openWindow(page, "/interviewee/answers-1/", {
    windowLabel: "main",
    session: {
      userSession: {
        idToken: signToken({ sub: "user-3" }),
        refreshToken: "refresh",
        userId: "user-3",
      },
    },
    pageSettings: { INTERVIEW_SERVICE_URL: interview.url },
  });
  await page.getByRole("button", { name: "Start", exact: true }).click();
  // Stop shows at once; Send waits for the socket to open.
  await expect(page.getByRole("button", { name: "Send" })).toBeEnabled();
  return dialogs;
}

const HOSTILE = [
  "## Two sums",
  "",
  'Intro <script>window.__ran = "script"</script> text.',
  "",
  '<img src="missing.png" onerror="window.__ran = \'onerror\'; alert(1)">',
  "",
  "<b>bold</b><br>[link](javascript:window.__ran='link')",
  "",
  "```python",
  "def two_sum(nums, target):",
  "    return None",
  "```",
].join("\n");

test("an answer carrying a script and an event handler runs nothing", async ({
  page,
}) => {
  const dialogs = await openConnected(page);
  interview.send({ type: "ai_start" });
  // Streamed in pieces that split the tags, then the finished answer.
  for (let at = 0; at < HOSTILE.length; at += 17)
    interview.send({
      type: "ai_streaming",
      speaker_id: "AI",
      text: HOSTILE.slice(at, at + 17),
    });
  interview.send({ message_type: "AI", content_text: HOSTILE });

  const answer = page.locator(".tavik-markdown").filter({ hasText: "Intro" });
  await expect(answer).toHaveCount(1);
  await expect(answer.locator("h2#two-sums > a[href='#two-sums']")).toHaveText(
    "Two sums",
  );
  await expect(answer.locator("b")).toHaveText("bold");
  await expect(answer.locator("pre code.hljs.language-python")).toContainText(
    "def two_sum",
  );
  await expect(answer.locator("pre code .hljs-keyword").first()).toHaveText(
    "def",
  );
  await expect(answer.locator("script")).toHaveCount(0);
  await expect(answer.locator("img")).not.toHaveAttribute("onerror", /.*/);
  // Let the broken picture's error event fire, and click the emptied link.
  await page.waitForTimeout(300);
  await answer.getByText("link").click();
  expect(await page.evaluate(() => (window as { __ran?: string }).__ran)).toBe(
    undefined,
  );
  expect(dialogs).toEqual([]);
  await expect(page).toHaveURL(/\/interviewee\/answers-1\/$/);
  await page.screenshot({ path: test.info().outputPath("answer.png") });
});

// Answers that once froze the page for seconds, replaced it with the error screen or
// got no answer from its script for a minute.
const PATHOLOGICAL: [string, string, number][] = [
  ["deep list", `${"- ".repeat(3000)}list`, 100],
  ["deep quote", `${"> ".repeat(5000)}quote`, 100],
  ["deep HTML", `${"<div>".repeat(20000)}html`, 1000],
  ["5 MB", `# Huge\n\n${"All work and no play. ".repeat(240_000)}`, 64 * 1024],
];

test("pathological answers leave the live page responsive, and Stop works", async ({
  page,
}) => {
  await openConnected(page);
  const field = page.getByLabel("Question");
  for (const [name, answer, piece] of PATHOLOGICAL) {
    interview.send({ type: "ai_start" });
    for (let at = 0; at < answer.length; at += piece)
      interview.send({
        type: "ai_streaming",
        speaker_id: "AI",
        text: answer.slice(at, at + piece),
      });
    interview.send({ message_type: "AI", content_text: answer });
    // The page takes input while and after the answer is drawn.
    await field.fill(name);
    await expect(field).toHaveValue(name);
  }

  const answers = page.getByTestId("ai-message-list").locator(".chat-bubble");
  await expect(answers).toHaveCount(PATHOLOGICAL.length);
  await expect(answers.getByTestId("plain-answer")).toHaveCount(
    PATHOLOGICAL.length,
  );
  await expect(answers.nth(0)).toContainText("- - - list");
  await expect(answers.nth(2)).toContainText("<div><div>");
  await page.getByRole("button", { name: "Stop", exact: true }).click();
  await expect(
    page.getByRole("button", { name: "Start", exact: true }),
  ).toBeVisible();
  await expect(page).toHaveURL(/\/interviewee\/answers-1\/$/);
  await page.screenshot({ path: test.info().outputPath("pathological.png") });
});

test("a link in an answer never navigates the live page", async ({ page }) => {
  await openConnected(page);
  const answer =
    "See [your profile](/profile) and [the notes](https://x.test/n).";
  interview.send({ type: "ai_start" });
  interview.send({ message_type: "AI", content_text: answer });
  await page.getByRole("link", { name: "your profile" }).click();
  await page.getByRole("link", { name: "the notes" }).click();
  await expect(page).toHaveURL(/\/interviewee\/answers-1\/$/);
  await expect(
    page.getByRole("button", { name: "Stop", exact: true }),
  ).toBeVisible();
  await expect
    .poll(() => calls(page, "plugin:opener|open_url"))
    .toMatchObject([{ args: { url: "https://x.test/n" } }]);
});
