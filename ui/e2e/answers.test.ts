import { expect, test, type Page } from "@playwright/test";
import { startAiService, type AiServiceFake } from "./fakes/aiService";
import { HOSTILE_ANSWERS } from "./fakes/hostileAnswers";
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

// Streams each hostile answer in its pieces, a batch of frames at a time, and types a
// letter into the question field between batches: the page must take the input while
// the answers stream in, are finished and drawn.
test("hostile answers leave the live page responsive while they stream, and Stop works", async ({
  page,
}) => {
  test.setTimeout(180_000);
  await openConnected(page);
  const field = page.getByLabel("Question");
  let typed = "";
  for (const { text, piece } of HOSTILE_ANSWERS) {
    interview.send({ type: "ai_start" });
    for (let at = 0; at < text.length; at += piece) {
      interview.send({
        type: "ai_streaming",
        speaker_id: "AI",
        text: text.slice(at, at + piece),
      });
      if ((at / piece) % 40 === 39) {
        await field.press("a");
        typed += "a";
        await expect(field).toHaveValue(typed);
      }
    }
    interview.send({ message_type: "AI", content_text: text });
    await field.press("b");
    typed += "b";
    await expect(field).toHaveValue(typed);
  }

  const answers = page.getByTestId("ai-message-list").locator(".chat-bubble");
  // The page may still be working through the frames it took the input between.
  await expect(answers).toHaveCount(HOSTILE_ANSWERS.length, {
    timeout: 90_000,
  });
  // Answers beyond the parse limits, the size limit or the element limit stay text.
  for (const name of [
    "'- ' x 3,000 then 'list'",
    "'<div>' x 20,000",
    "5 MB answer",
    "'`a`\\n\\n' x 6,000 (elements)",
    "30 KB of numbers in code",
  ]) {
    const index = HOSTILE_ANSWERS.findIndex((answer) => answer.name === name);
    expect(index, name).toBeGreaterThanOrEqual(0);
    await expect(answers.nth(index).getByTestId("plain-answer")).toHaveCount(1);
  }
  await expect(answers.filter({ hasText: "- - - list" })).toHaveCount(1);
  await expect(answers.filter({ hasText: "<div><div>" })).toHaveCount(1);
  await page.getByRole("button", { name: "Stop", exact: true }).click();
  await expect(
    page.getByRole("button", { name: "Start", exact: true }),
  ).toBeVisible();
  await expect(page).toHaveURL(/\/interviewee\/answers-1\/$/);
  await page.screenshot({ path: test.info().outputPath("hostile.png") });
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
