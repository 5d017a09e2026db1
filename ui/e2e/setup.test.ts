import { calls } from "./support/fakeCore";
import { expect, openSignedIn, test } from "./setup.helpers";

// The two set-up forms against the fake AI services, through to the live pages.

// Each worker starts the fake services first; CI machines may be slow.
test.describe.configure({ timeout: 90_000 });
test.use({ ignoreHTTPSErrors: true });

const cv = {
  name: "cv.final.PDF",
  mimeType: "application/pdf",
  buffer: Buffer.from("%PDF-1.4\n1 0 obj <<>> endobj\n%%EOF\n"),
};

const interviewTypes = [
  {
    choice: "Live Interview",
    start: "start_audio_transcription",
    other: "start_mic_transcription",
  },
  {
    choice: "Phone Interview",
    start: "start_mic_transcription",
    other: "start_audio_transcription",
  },
];

for (const { choice, start, other } of interviewTypes) {
  test(`a ${choice} set-up creates the session and its live page runs ${start}`, async ({
    page,
    fakes,
    sessions,
  }) => {
    const interview = sessions("interview");
    interview.control("next-ids", { ids: ["iv-7f3a"] });
    const user = await openSignedIn(page, fakes, "/interviewee");

    await page.getByText(choice).click();
    await page.locator("#resume-file").setInputFiles(cv);
    await expect(page.getByText("cv.final.PDF")).toBeVisible();
    await page.getByLabel("Job Title").fill("Backend Developer");
    await page.getByLabel("Company Name").fill("Acme");
    await page.getByLabel("Primary Cofing Language").fill("python");
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "Continue" }).click();

    await expect(page).toHaveURL(/\/interviewee\/iv-7f3a\/?$/);
    expect(interview.received()).toEqual([
      expect.objectContaining({
        method: "POST",
        path: "/init_server",
        authorized: true,
        status: 200,
        parts: [
          expect.objectContaining({
            name: "resume_file",
            filename: "cv.final.PDF",
            size: cv.buffer.length,
          }),
          expect.objectContaining({ name: "resume_file_type", value: "PDF" }),
          expect.objectContaining({
            name: "job_title",
            value: "Backend Developer",
          }),
          expect.objectContaining({ name: "user_id", value: user.userId }),
        ],
      }),
    ]);

    // The live page reads the type and the language the set-up stored.
    await page.getByRole("button", { name: "Start" }).click();
    await expect.poll(async () => (await calls(page, start)).length).toBe(1);
    expect(await calls(page, other)).toEqual([]);
    await expect
      .poll(() => fakes.interview.connections().at(-1)?.codingLanguage)
      .toBe("python");
    expect(fakes.interview.connections().at(-1)?.sessionId).toBe("iv-7f3a");
  });
}

test("a refused interview set-up stays on the form and can be sent again", async ({
  page,
  fakes,
  sessions,
}) => {
  const interview = sessions("interview");
  interview.control("init-answer", {
    body: { session_id: "iv-x", error: "quota exceeded" },
  });
  await openSignedIn(page, fakes, "/interviewee");
  await page.locator("#resume-file").setInputFiles(cv);
  await page.getByLabel("Job Title").fill("Designer");
  const continueButton = page.getByRole("button", { name: "Continue" });
  await continueButton.click();

  await expect.poll(() => interview.received().length).toBe(1);
  await expect(continueButton).toBeEnabled();
  await expect(page).toHaveURL(/\/interviewee\/?$/);
  await expect(page.getByLabel("Job Title")).toHaveValue("Designer");

  await continueButton.click();
  await expect(page).toHaveURL(/\/interviewee\/iv-new-1\/?$/);
});

test("a contextual-help set-up with a use case opens the live help page", async ({
  page,
  fakes,
  sessions,
}, testInfo) => {
  const help = sessions("help");
  const user = await openSignedIn(page, fakes, "/contextualHelp");
  const continueButton = page.getByRole("button", { name: "Continue" });
  await expect(continueButton).toBeDisabled();
  await page
    .getByLabel("Additional Context")
    .fill("The Q3 numbers are in the shared sheet.");
  await page
    .getByLabel("Use Case Description")
    .fill("Quarterly planning meeting");
  await expect(page.getByLabel("Additional Context")).toBeDisabled();
  await page.screenshot({ path: testInfo.outputPath("help-setup.png") });
  await continueButton.click();

  await expect(page).toHaveURL(/\/contextualHelp\/ch-new-1\/?$/);
  expect(
    help.received()[0]?.parts?.map((part) => [part.name, part.value]),
  ).toEqual([
    ["usecase", "Quarterly planning meeting"],
    ["extra_context", "The Q3 numbers are in the shared sheet."],
    ["user_id", user.userId],
  ]);
});

test("screenshot: the interview set-up page", async ({
  page,
  fakes,
}, testInfo) => {
  await openSignedIn(page, fakes, "/interviewee");
  await page.locator("#resume-file").setInputFiles(cv);
  await page.getByLabel("Job Title").fill("Backend Developer");
  await page.getByLabel("Primary Cofing Language").click();
  await expect(page.getByText("1c", { exact: true })).toBeVisible();
  await page.keyboard.press("Escape");
  await page.screenshot({ path: testInfo.outputPath("interview-setup.png") });
});
