import { expect, test, type Page } from "@playwright/test";
import {
  scriptedAnswer,
  startAiService,
  VISION_ANSWER,
  VISION_CAPTION,
  VISION_CONTENT,
  type AiServiceFake,
} from "./fakes/aiService";
import { signToken } from "./fakes/jwt";
import { makeTestCertificate, type TestCertificate } from "./fakes/tls";
import {
  calls,
  openChannels,
  openWindow,
  pushTranscription,
} from "./support/fakeCore";

// Live sessions in Chromium against the AI-service fake on 127.0.0.1 (its certificate is
// made for this run, hence the ignored certificate errors) over the fake core, which
// stands in for the native transcription and screenshot commands.

test.use({ ignoreHTTPSErrors: true });
// Each test loads the whole page, the code editor among it, while other workers do too.
test.setTimeout(90_000);

let cert: TestCertificate;
let interview: AiServiceFake;
let help: AiServiceFake;

test.beforeAll(async () => {
  cert = await makeTestCertificate();
  interview = await startAiService({ role: "interview", tls: cert });
  help = await startAiService({ role: "help", tls: cert });
});

test.afterAll(async () => {
  await interview?.close();
  await help?.close();
  await cert?.dispose();
});

test.beforeEach(() => {
  interview.reset();
  help.reset();
});

test.afterEach(() => {
  expect(interview.violations()).toEqual([]);
  expect(help.violations()).toEqual([]);
});

const PNG =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

async function openLive(page: Page, path: string) {
  const errors: string[] = [];
  const logged: string[] = [];
  page.on("console", (message) => {
    logged.push(message.text());
    if (message.type() === "error") errors.push(message.text());
  });
  const idToken = signToken({ sub: "user-7" });
  await openWindow(page, path, {
    windowLabel: "main",
    session: {
      userSession: { idToken, refreshToken: "refresh", userId: "user-7" },
    },
    pageSettings: {
      INTERVIEW_SERVICE_URL: interview.url,
      HELP_SERVICE_URL: help.url,
    },
    live: { screenshot: PNG },
  });
  return { errors, logged, idToken };
}

const start = (page: Page) =>
  page.getByRole("button", { name: "Start", exact: true });
const stop = (page: Page) =>
  page.getByRole("button", { name: "Stop", exact: true });
/** Stop shows from the click on; Send only once the socket is open. */
const connected = async (page: Page) => {
  await expect(stop(page)).toBeVisible();
  await expect(page.getByRole("button", { name: "Send" })).toBeEnabled();
};
const questions = (fake: AiServiceFake) =>
  fake
    .frames()
    .filter((f) => f.frame.content_image === "None")
    .map((f) => f.frame.content_text);
const final = (text: string) => ({
  event: "final",
  data: {
    timestamp: Date.now(),
    uuid: "7d1c9d4e-0000-4000-8000-000000000001",
    text,
  },
});
const intrim = (text: string) => ({
  event: "intrim",
  data: { uuid: "7d1c9d4e-0000-4000-8000-000000000001", text },
});

test("a whole live interview: finals forwarded once each, streamed answer, code, stop", async ({
  page,
}, testInfo) => {
  const { logged, idToken } = await openLive(page, "/interviewee/iv-42/");
  // No set-up in this page's memory: a phone interview in javascript.
  await expect(page.getByText("Mic Device")).toBeVisible({ timeout: 15_000 });
  await expect(page.getByText("You don't have any messages yet")).toHaveCount(
    2,
  );
  await expect(page.getByRole("button", { name: "Send" })).toBeDisabled();

  await start(page).click();
  await connected(page);
  expect((await calls(page, "start_mic_transcription"))[0].args).toEqual({
    onEvent: expect.objectContaining({ __tavikChannel: expect.any(Number) }),
  });
  expect(interview.connections()).toMatchObject([
    {
      queryKeys: ["session_id", "coding_language", "token"],
      sessionId: "iv-42",
      codingLanguage: "javascript",
      token: "valid",
    },
  ]);

  await pushTranscription(page, intrim("Can you write"));
  await expect(page.getByText("Can you write", { exact: true })).toBeVisible();
  const question = "Can you write code to reverse a list?";
  await pushTranscription(page, intrim(question), final(question));
  await expect(page.getByTestId("ai-message-list")).toContainText(
    scriptedAnswer(question).replace("**Suggested answer:** ", ""),
  );
  expect(questions(interview)).toEqual([question]);

  // Two finals in one task, a blank one among them: each real one is sent once, in order.
  await pushTranscription(page, final("First?"), final("  "), final("Second?"));
  await expect
    .poll(() => questions(interview))
    .toEqual([question, "First?", "Second?"]);

  // A blank typed question is refused and kept; it holds nothing back.
  const field = page.getByLabel("Question");
  await field.fill("   ");
  await field.press("Enter");
  await expect(field).toHaveValue("   ");
  // So does a frame from the service that is not JSON.
  interview.sendRaw("{not json");
  await pushTranscription(page, final("Third?"));
  await expect.poll(() => questions(interview).at(-1)).toBe("Third?");

  await field.fill("A typed one");
  await page.getByRole("button", { name: "Send" }).click();
  await expect(field).toHaveValue("");
  await expect.poll(() => questions(interview).at(-1)).toBe("A typed one");
  await expect(page.getByTestId("transcript-list")).toContainText(
    "A typed one",
  );

  await page.getByRole("tab", { name: "Code" }).click();
  await expect(page.locator(".monaco-editor .view-lines")).toContainText(
    "reverse(list)",
    { timeout: 30_000 },
  );
  await page.getByRole("tab", { name: "AI" }).click();
  await expect(page.getByLabel("Answer streaming")).toHaveCount(0, {
    timeout: 10_000,
  });
  await page.screenshot({ path: testInfo.outputPath("live-interview.png") });

  await stop(page).click();
  await expect(start(page)).toBeVisible();
  await expect.poll(() => interview.connections()[0].closeCode).toBe(1000);
  expect(interview.connections()[0].closeReason).toBe("Manual disconnect");
  expect(interview.frames().at(-1)?.keys).toEqual([
    "message_type",
    "content_text",
    "action",
  ]);
  await expect.poll(() => calls(page, "stop_transcription")).toHaveLength(1);
  // The transcript and the answers stay after Stop.
  await expect(page.getByTestId("transcript-list")).toContainText("Second?");
  expect(logged.join("\n")).not.toContain(idToken);
});

test("a screenshot goes to the vision model and comes back as analysis and answer", async ({
  page,
}) => {
  await openLive(page, "/interviewee/iv-vision/");
  await start(page).click();
  await connected(page);
  await page.getByRole("button", { name: "Take screenshot" }).click();

  await expect(page.getByTestId("screenshot-count")).toHaveText("1");
  await expect(page.getByTestId("transcript-list")).toContainText(
    VISION_CONTENT,
  );
  await expect(page.getByTestId("bubble-caption")).toContainText(
    VISION_CAPTION,
  );
  await expect(page.getByTestId("ai-message-list")).toContainText(
    "the function on screen reverses a list",
  );
  const vision = interview
    .frames()
    .find((f) => f.frame.message_type === "Vision");
  expect(vision?.frame).toEqual({
    message_type: "Vision",
    content_text: "None",
    content_image: PNG,
  });
  await page.getByRole("tab", { name: /ScreenShots/ }).click();
  await expect(page.getByAltText("Screenshot")).toHaveAttribute(
    "src",
    `data:image/png;base64,${PNG}`,
  );
  expect(VISION_ANSWER).toContain("reverses a list");
});

test("live help: system sound, Others questions, no Code tab; finals before the socket opens stay unsent", async ({
  page,
}) => {
  await openLive(page, "/contextualHelp/ch-9/");
  await expect(page.getByText("Audio Device")).toBeVisible({ timeout: 15_000 });
  await expect(page.getByText("Speakers (Default)")).toBeAttached();
  await expect(page.getByRole("tab", { name: "Code" })).toHaveCount(0);

  help.holdUpgrades(true);
  await start(page).click();
  await expect
    .poll(() => calls(page, "start_audio_transcription"))
    .toHaveLength(1);
  await pushTranscription(page, final("Early one"), final("Early two"));
  await expect(page.getByTestId("transcript-list")).toContainText("Early two");
  help.holdUpgrades(false);
  await connected(page);

  await pushTranscription(page, final("How do I reset it?"));
  await expect(page.getByTestId("ai-message-list")).toContainText(
    'you asked "How do I reset it?"',
  );
  expect(help.frames().map((f) => f.frame)).toEqual([
    {
      message_type: "Others",
      content_text: "How do I reset it?",
      content_image: "None",
    },
  ]);
  expect(help.connections()[0]).toMatchObject({
    sessionId: "ch-9",
    codingLanguage: "javascript",
  });
});

test("a lost connection is retried; leaving the page closes it and stops the capture", async ({
  page,
}) => {
  await openLive(page, "/contextualHelp/ch-lost/");
  await start(page).click();
  await connected(page);

  help.closeAll(1011);
  // The session goes on while the connection is retried: the capture runs under Stop,
  // and nothing can be sent until the socket is back.
  await expect(page.getByRole("button", { name: "Send" })).toBeDisabled();
  await expect(stop(page)).toBeVisible();
  await pushTranscription(page, final("While away"));
  // Retried after 2 s.
  await expect(page.getByRole("button", { name: "Send" })).toBeEnabled({
    timeout: 5_000,
  });
  expect(help.connections()).toHaveLength(2);
  expect(questions(help)).toEqual([]);

  // The side rail opens under the pointer.
  await page.getByRole("navigation", { name: "Main navigation" }).hover();
  await page.getByTitle("Home").click();
  await expect.poll(() => help.connections()[1].closeCode).toBe(1000);
  expect(help.connections()[1].closeReason).toBe("Manual disconnect");
  expect(help.frames().at(-1)?.frame.message_type).toBe("CloseConnection");
  await expect.poll(() => calls(page, "stop_transcription")).toHaveLength(1);
});

test("a transcription error (the sound server died) ends the session and says so", async ({
  page,
}, testInfo) => {
  await openLive(page, "/contextualHelp/ch-died/");
  await start(page).click();
  await connected(page);
  await pushTranscription(page, {
    event: "error",
    data: { message: "IO error: the sound server closed the stream" },
  });
  await expect(page.getByRole("alert")).toHaveText(
    "Transcription stopped: IO error: the sound server closed the stream",
  );
  await expect(start(page)).toBeVisible();
  await expect.poll(() => calls(page, "stop_transcription")).toHaveLength(1);
  await expect.poll(() => help.connections()[0].closeCode).toBe(1000);
  await page.screenshot({
    path: testInfo.outputPath("transcription-error.png"),
  });
});

test("the service closing the socket in order ends the session and says so", async ({
  page,
}) => {
  await openLive(page, "/contextualHelp/ch-closed/");
  await start(page).click();
  await connected(page);
  expect(await openChannels(page)).toBe(1);

  help.closeAll(1000, "Session over");
  await expect(page.getByRole("alert")).toHaveText(
    "The AI service ended the session. Press Start to begin a new one.",
  );
  await expect(start(page)).toBeVisible();
  await expect.poll(() => calls(page, "stop_transcription")).toHaveLength(1);
  await expect.poll(() => openChannels(page)).toBe(0);
  // No reconnection follows, and Enter does nothing while Send is disabled.
  const field = page.getByLabel("Question");
  await field.fill("Still there?");
  await field.press("Enter");
  await expect(field).toHaveValue("Still there?");
  await page.waitForTimeout(2_500);
  expect(help.connections()).toHaveLength(1);
  expect(questions(help)).toEqual([]);

  // A new Start is a new session with a channel of its own.
  await start(page).click();
  await connected(page);
  await expect(page.getByRole("alert")).toHaveCount(0);
  expect(await openChannels(page)).toBe(1);
  await stop(page).click();
  await expect.poll(() => openChannels(page)).toBe(0);
});

test("a wrong-shaped frame or transcription message leaves the transcript and the controls in place", async ({
  page,
}, testInfo) => {
  await openLive(page, "/interviewee/iv-shapes/");
  await start(page).click();
  await connected(page);
  await pushTranscription(page, final("What is a closure?"));
  await expect(page.getByTestId("ai-message-list")).toContainText(
    'you asked "What is a closure?"',
  );
  const beside = page.getByTestId("question-bar").getByRole("alert");
  await expect(page.getByLabel("Answer streaming")).toHaveCount(0);
  const answers = page.getByTestId("ai-message-list").locator(":scope > *");
  const answersBefore = await answers.count();

  // A finished answer whose text is a number, and code without its text.
  interview.send({ message_type: "AI", content_text: 42 });
  interview.send({ type: "coding_ai_response", code: "x" });
  await expect(beside).toHaveText(
    "The AI service sent an answer the app cannot read.",
  );
  await page.screenshot({ path: testInfo.outputPath("wrong-frame.png") });
  await expect(page.getByTestId("transcript-list")).toContainText(
    "What is a closure?",
  );
  await expect(stop(page)).toBeVisible();
  await expect(page.getByRole("button", { name: "Send" })).toBeEnabled();
  await expect(answers).toHaveCount(answersBefore);

  // The next good frame takes the alert away.
  interview.send({ type: "ai_start" });
  await expect(beside).toHaveCount(0);

  // A transcription message without its text: the same, on the transcription's side.
  await pushTranscription(page, { event: "final", data: { uuid: "u" } });
  await expect(beside).toHaveText(
    "The speech transcription sent an answer the app cannot read.",
  );
  await expect(page.getByTestId("transcript-list")).toContainText(
    "What is a closure?",
  );
  await expect(stop(page)).toBeVisible();
  await pushTranscription(page, final("And a promise?"));
  await expect(beside).toHaveCount(0);
  await expect.poll(() => questions(interview).at(-1)).toBe("And a promise?");
  expect(await calls(page, "stop_transcription")).toEqual([]);
});

// The lists fill their panels in every window size the user can drag to: after many
// lines, scrolled to the top, the first line is fully visible, not cut off by the panel.
for (const viewport of [
  { width: 1200, height: 750 },
  { width: 1000, height: 600 },
]) {
  test(`40 lines fit their panels at ${viewport.width}x${viewport.height}`, async ({
    page,
  }, testInfo) => {
    await page.setViewportSize(viewport);
    await openLive(page, "/contextualHelp/ch-layout/");
    await start(page).click();
    await connected(page);
    const lines = Array.from({ length: 40 }, (_, i) => `Line ${i + 1}?`);
    await pushTranscription(page, ...lines.map(final));
    await expect(page.getByTestId("ai-message-list")).toContainText(
      'you asked "Line 40?"',
      { timeout: 20_000 },
    );

    // Whether the list's first and last lines can be read when scrolled to them: each
    // lies inside the list and inside every box above it that clips, and in the window.
    const readable = (list: string) =>
      page.getByTestId(list).evaluate((element) => {
        const clips = [element.getBoundingClientRect()];
        for (let up = element.parentElement; up; up = up.parentElement) {
          if (getComputedStyle(up).overflow !== "visible")
            clips.push(up.getBoundingClientRect());
        }
        clips.push(new DOMRect(0, 0, window.innerWidth, window.innerHeight));
        const shown = (line: Element) => {
          const box = line.getBoundingClientRect();
          return clips.every(
            (clip) =>
              box.top >= clip.top - 0.5 && box.bottom <= clip.bottom + 0.5,
          );
        };
        const lines = [...element.children].filter((c) => c.clientHeight > 0);
        element.scrollTop = 0;
        const first = shown(lines[0]);
        element.scrollTop = element.scrollHeight;
        const last = shown(lines[lines.length - 1]);
        element.scrollTop = 0;
        return {
          scrolls: element.scrollHeight > element.clientHeight,
          first,
          last,
        };
      });
    for (const list of ["transcript-list", "ai-message-list"]) {
      await expect
        .poll(() => readable(list), { message: list })
        .toEqual({ scrolls: true, first: true, last: true });
    }
    await expect(
      page.getByTestId("transcript-list").getByText("Line 1?", { exact: true }),
    ).toBeInViewport({ ratio: 1 });
    await page.screenshot({
      path: testInfo.outputPath(`layout-${viewport.width}.png`),
    });
  });
}
