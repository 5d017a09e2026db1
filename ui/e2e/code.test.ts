import { readFile } from "node:fs/promises";
import { expect, test, type Page, type Request } from "@playwright/test";
import {
  startCodeExecution,
  type CodeExecutionFake,
  type SubmissionOutcome,
} from "./fakes/codeExecution";
import { startAiService, type AiServiceFake } from "./fakes/aiService";
import { signToken } from "./fakes/jwt";
import { makeTestCertificate, type TestCertificate } from "./fakes/tls";
import { openWindow } from "./support/fakeCore";

// The Code tab of the live interview page in Chromium: Monaco from the page's own
// bundle, and code runs against the code-execution fake on 127.0.0.1.

test.use({ ignoreHTTPSErrors: true });
// Monaco is a few megabytes of script: give it time on a busy machine.
test.setTimeout(90_000);

let cert: TestCertificate;
let interview: AiServiceFake;
let execution: CodeExecutionFake;

test.beforeAll(async () => {
  cert = await makeTestCertificate();
  interview = await startAiService({ role: "interview", tls: cert });
  execution = await startCodeExecution({ tls: cert });
});

test.afterAll(async () => {
  await interview?.close();
  await execution?.close();
  await cert?.dispose();
});

test.afterEach(() => {
  execution.reset();
  expect(execution.violations()).toEqual([]);
});

const CODE = (name: string) =>
  `Here you go:\n\`\`\`javascript\nconsole.log("${name}");\n\`\`\`\nRun it with node.`;

async function openCodeTab(page: Page, requests: Request[] = [], opacity = 1) {
  page.on("request", (request) => requests.push(request));
  await openWindow(page, "/interviewee/code-1/", {
    windowLabel: "main",
    settings: { opacity, contentProtected: true, blackholeStepsShows: false },
    session: {
      userSession: {
        idToken: signToken({ sub: "user-5" }),
        refreshToken: "refresh",
        userId: "user-5",
      },
    },
    pageSettings: {
      INTERVIEW_SERVICE_URL: interview.url,
      CODE_EXECUTION_URL: execution.url,
      CODE_EXECUTION_KEY: execution.key,
    },
  });
  await page.getByRole("button", { name: "Start", exact: true }).click();
  // Stop shows at once; Send waits for the socket to open.
  await expect(page.getByRole("button", { name: "Send" })).toBeEnabled();
  await page.getByRole("tab", { name: "Code" }).click();
}

const editorText = (page: Page) =>
  page
    .locator(".monaco-editor .view-lines")
    .innerText({ timeout: 30_000 })
    // Monaco draws spaces as no-break spaces.
    .then((text) => text.replace(/\u00a0/g, " "));

async function chooseLanguage(page: Page, name: string) {
  await page.getByRole("combobox", { name: "Language" }).fill(name);
  await page.keyboard.press("Enter");
}

async function showCode(page: Page, text: string) {
  interview.send({ type: "coding_ai_response", text: CODE(text) });
  await expect
    .poll(() => editorText(page), { timeout: 30_000 })
    .toContain(text);
}

/**
 * Runs the shown entry, leaves the Code tab (its panel goes away) while the service
 * holds the answer, has it answer as `outcome`, and shows the tab again.
 */
async function runAnsweredWhileAway(page: Page, outcome: SubmissionOutcome) {
  execution.nextOutcomes(["held"]);
  await page.getByRole("button", { name: "Execute" }).click();
  await expect.poll(() => execution.held()).toBe(1);
  await page.getByRole("tab", { name: "AI" }).click();
  await expect(page.getByRole("button", { name: "Execute" })).toHaveCount(0);
  execution.release(outcome);
  await page.getByRole("tab", { name: "Code" }).click();
}

const codePanel = (page: Page) => page.getByRole("tabpanel");
const CANNOT_READ =
  "The code-execution service sent an answer the app cannot read.";

test("the editor loads from the page's own files, workers included", async ({
  page,
}) => {
  const requests: Request[] = [];
  await openCodeTab(page, requests, 0.5);
  await expect(page.locator(".monaco-editor")).toBeVisible({ timeout: 30_000 });
  // The editor's own theme: #333333 with the window's opacity (0.5 -> alpha 80).
  await expect(page.locator(".monaco-editor-background")).toHaveCSS(
    "background-color",
    "rgba(51, 51, 51, 0.5)",
  );
  await expect
    .poll(() => editorText(page), { timeout: 30_000 })
    .toContain("// No code yet");

  interview.send({ type: "coding_ai_response", text: CODE("first") });
  await expect
    .poll(() => editorText(page), { timeout: 30_000 })
    .toContain('console.log("first");');
  await expect.poll(() => page.workers().length).toBeGreaterThan(0);

  // The icon font loads when a glyph first needs it; ask for it as a glyph would.
  expect(
    await page.evaluate(
      async () => (await document.fonts.load("16px codicon")).length,
    ),
  ).toBe(1);

  const origin = new URL(page.url()).origin;
  const services = [interview.url, execution.url].map((u) => new URL(u).origin);
  const foreign = requests
    .map((request) => request.url())
    .filter((url) => !url.startsWith("blob:") && !url.startsWith("data:"))
    .filter((url) => {
      const at = new URL(url).origin;
      return at !== origin && !services.includes(at);
    });
  expect(foreign).toEqual([]);
  const own = requests.map((request) => request.url());
  expect(own.some((url) => /\/assets\/CodeEditor-[\w-]+\.js$/.test(url))).toBe(
    true,
  );
  expect(own.some((url) => /codicon-[\w-]+\.ttf$/.test(url))).toBe(true);
  for (const worker of page.workers())
    expect(
      worker.url().startsWith(origin) || worker.url().startsWith("blob:"),
    ).toBe(true);
  await page.screenshot({ path: test.info().outputPath("code-tab.png") });
});

test("runs the code and shows stdout, then stderr alone; a failed run changes nothing", async ({
  page,
}) => {
  await openCodeTab(page);
  interview.send({ type: "coding_ai_response", text: CODE("hello") });
  await expect
    .poll(() => editorText(page), { timeout: 30_000 })
    .toContain("hello");

  // No interview set-up in this page: no language is chosen until the user picks one.
  await page.getByRole("button", { name: "Execute" }).click();
  await page.waitForTimeout(200);
  expect(execution.submissions()).toEqual([]);

  await chooseLanguage(page, "JavaScript (Node.js 18");
  await page.getByRole("button", { name: "Execute" }).click();
  await expect(page.getByTestId("stdout")).toHaveText(
    'ran 21 bytes: console.log("hello");',
  );
  await expect(page.getByTestId("stderr")).toHaveCount(0);
  expect(execution.submissions()).toEqual([
    { languageId: 93, sourceCode: 'console.log("hello");' },
  ]);

  execution.nextOutcomes(["stderr"]);
  await page.getByRole("button", { name: "Execute" }).click();
  await expect(page.getByTestId("stderr")).toHaveText(
    'Error: console.log("hello");',
  );
  await expect(page.getByTestId("stderr")).toHaveCSS("color", /rgb|oklch|lab/);
  await expect(page.getByTestId("stdout")).toHaveCount(0);

  for (const outcome of ["error500", "invalid-base64"] as const) {
    execution.nextOutcomes([outcome]);
    const execute = page.getByRole("button", { name: "Execute" });
    await execute.click();
    await expect(execute).toBeEnabled();
    await expect(page.getByTestId("stderr")).toHaveText(
      'Error: console.log("hello");',
    );
  }
});

test("a hanging run keeps Execute disabled until it ends, and the key is never logged", async ({
  page,
}) => {
  const logged: string[] = [];
  page.on("console", (message) => logged.push(message.text()));
  await openCodeTab(page);
  interview.send({ type: "coding_ai_response", text: CODE("slow") });
  await expect
    .poll(() => editorText(page), { timeout: 30_000 })
    .toContain("slow");
  await chooseLanguage(page, "Python (3.11");
  execution.nextOutcomes(["hang", "error500"]);
  const execute = page.getByRole("button", { name: "Execute" });
  await execute.click();
  await expect(execute).toBeDisabled();
  expect(logged.join("\n")).not.toContain(execution.key);
});

test("copies and downloads the block's code under the entry's id", async ({
  page,
  context,
}) => {
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await openCodeTab(page);
  interview.send({ type: "coding_ai_response", text: CODE("saved") });
  await expect
    .poll(() => editorText(page), { timeout: 30_000 })
    .toContain("saved");

  await page.getByRole("button", { name: "Copy code" }).click();
  await expect
    .poll(() => page.evaluate(() => navigator.clipboard.readText()))
    .toBe('console.log("saved");');

  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: "Download" }).click(),
  ]);
  expect(download.suggestedFilename()).toMatch(/^generated_code_\d+\.txt$/);
  expect(await readFile((await download.path())!, "utf8")).toBe(
    'console.log("saved");',
  );
});

test("the chosen language and a run answered while the tab was away stay with their entry", async ({
  page,
}) => {
  await openCodeTab(page);
  await showCode(page, "first");
  await chooseLanguage(page, "Python (3.11");
  await runAnsweredWhileAway(page, "stdout");
  await expect(codePanel(page).getByTestId("stdout")).toHaveText(
    'ran 21 bytes: console.log("first");',
  );
  await expect(codePanel(page).getByText("Python (3.11.2)")).toBeVisible();

  await runAnsweredWhileAway(page, "error500");
  await expect(codePanel(page).getByRole("alert")).toHaveText(
    "The code could not be run: Something went wrong",
  );
  // The failure keeps the earlier result and gives Execute back, still in Python.
  await expect(codePanel(page).getByTestId("stdout")).toBeVisible();
  await page.getByRole("button", { name: "Execute" }).click();
  await expect(codePanel(page).getByRole("alert")).toHaveCount(0);
  await expect
    .poll(() => execution.submissions().map((s) => s.languageId))
    .toEqual([92, 92, 92]);
});

test("a submission the page cannot read is the run's alert, never an empty result", async ({
  page,
}) => {
  await openCodeTab(page);
  await showCode(page, "shapes");
  await chooseLanguage(page, "JavaScript (Node.js 18");
  for (const outcome of [
    "html200",
    "null",
    "no-status",
    "wrong-type",
    "invalid-base64",
  ] as const) {
    execution.nextOutcomes([outcome]);
    const execute = page.getByRole("button", { name: "Execute" });
    await execute.click();
    await expect(codePanel(page).getByRole("alert")).toHaveText(
      `The code could not be run: ${CANNOT_READ}`,
    );
    await expect(execute).toBeEnabled();
    await expect(codePanel(page).getByTestId("execution-result")).toHaveCount(
      0,
    );
  }
});

test("a language list the page cannot read is an alert beside a disabled Execute", async ({
  page,
}) => {
  execution.answerLanguages("html200");
  await openCodeTab(page);
  const alert = codePanel(page).getByRole("alert");
  // The query library asks three more times before it gives up.
  await expect(alert).toHaveText(
    `The languages could not be loaded: ${CANNOT_READ}`,
    { timeout: 30_000 },
  );
  const execute = page.getByRole("button", { name: "Execute" });
  await expect(execute).toBeDisabled();
  await expect(execute).toHaveAccessibleDescription(
    `The languages could not be loaded: ${CANNOT_READ}`,
  );
});

test("a language without a name is left out and said so; the rest still run", async ({
  page,
}) => {
  execution.answerLanguages("nameless-row");
  await openCodeTab(page);
  await expect(codePanel(page).getByRole("status")).toHaveText(
    "1 language could not be read and is not shown.",
  );
  await showCode(page, "named");
  await chooseLanguage(page, "JavaScript (Node.js 18");
  await page.getByRole("button", { name: "Execute" }).click();
  await expect(codePanel(page).getByTestId("stdout")).toHaveText(
    'ran 21 bytes: console.log("named");',
  );
});

test("code typed before any was generated stays reachable after code arrives", async ({
  page,
}) => {
  await openCodeTab(page);
  await expect
    .poll(() => editorText(page), { timeout: 30_000 })
    .toContain("// No code yet");
  await page.locator(".monaco-editor .view-lines").click();
  await page.keyboard.press("ControlOrMeta+A");
  await page.keyboard.type("mine();");
  await expect.poll(() => editorText(page)).toBe("mine();");

  await showCode(page, "generated");
  await page.getByRole("button", { name: "Previous code" }).click();
  await expect.poll(() => editorText(page)).toBe("mine();");
  await chooseLanguage(page, "JavaScript (Node.js 18");
  await page.getByRole("button", { name: "Execute" }).click();
  await expect(codePanel(page).getByTestId("stdout")).toHaveText(
    "ran 7 bytes: mine();",
  );
});
