import { expect, test, type Locator, type Page } from "@playwright/test";
import { calls, coreSettings, openWindow, release } from "./support/fakeCore";
import { census } from "./support/pixels";

const AUTH_SIZE = { width: 950, height: 550 };

const background = (page: Page) => page.getByTestId("window-background");
const opacityVar = (page: Page) =>
  background(page).evaluate((element) =>
    (element as HTMLElement).style.getPropertyValue("--opacity"),
  );

// What each main-window page shows whatever its requests answer. The windows get no
// page settings, so every service request fails inside the page and none leaves it.
type PageProbe = (page: Page) => Locator;
const homePage: PageProbe = (page) =>
  page.getByLabel("Interviewee Sessions", { exact: true });
const profilePage: PageProbe = (page) =>
  page.getByRole("button", { name: "Sign out" });

test.describe("auth window", () => {
  test.use({ viewport: AUTH_SIZE });

  test("shows the welcome page inside the auth layout", async ({ page }) => {
    await openWindow(page, "/auth/step1", { windowLabel: "auth" });
    await expect(page.getByRole("heading", { name: "Welcome" })).toBeVisible();
    await expect(
      page.getByAltText("Voice Recognition Technology"),
    ).toBeVisible();
    await expect(page.getByRole("button", { name: "Close" })).toBeVisible();
    await expect(page.getByText("Tavik Ai", { exact: true })).toHaveCount(0);
    await expect
      .poll(() => calls(page, "update_content_protected"))
      .toEqual([
        { cmd: "update_content_protected", args: { protected: true } },
      ]);
    expect(await calls(page, "blackhole_installed")).toEqual([]);
  });

  test("the close button closes main first, then the auth window", async ({
    page,
  }) => {
    await openWindow(page, "/auth/step1", {
      windowLabel: "auth",
      windows: ["main", "auth"],
    });
    await page.getByRole("button", { name: "Close" }).click();
    await expect
      .poll(async () =>
        (await calls(page, "plugin:window|close")).map((c) => c.args.label),
      )
      .toEqual(["main", "auth"]);
  });

  test("the close button closes the auth window when there is no main window", async ({
    page,
  }) => {
    const errors: string[] = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    await openWindow(page, "/auth/step1", {
      windowLabel: "auth",
      windows: ["auth"],
    });
    await page.getByRole("button", { name: "Close" }).click();
    // Whether the missing window is refused up front or by the close itself, the
    // attempt is logged and the auth window closes.
    await expect
      .poll(
        async () =>
          (await calls(page, "plugin:window|close")).at(-1)?.args.label,
      )
      .toBe("auth");
    expect(
      errors.some((text) => text.startsWith("Failed to close window main:")),
    ).toBe(true);
  });

  test("an unknown address below /auth shows not-found inside the auth layout", async ({
    page,
  }) => {
    await openWindow(page, "/auth/nowhere", { windowLabel: "auth" });
    await expect(page.getByText("Not Found")).toBeVisible();
    await expect(page.getByRole("button", { name: "Close" })).toBeVisible();
  });

  test("screenshot: the auth layout is drawn", async ({ page }, testInfo) => {
    await openWindow(page, "/auth/step1", { windowLabel: "auth" });
    await expect(page.getByRole("heading", { name: "Welcome" })).toBeVisible();
    await page.waitForTimeout(700); // the first slide fades in
    const png = await page.screenshot({
      path: testInfo.outputPath("auth-layout.png"),
    });
    const pixels = await census(page, png);
    expect(pixels.dark).toBeGreaterThan(0.5);
    expect(pixels.light).toBeGreaterThan(0.005);
  });
});

test.describe("main window", () => {
  test("asks about the audio driver once and only logs the refusal", async ({
    page,
  }) => {
    const errors: string[] = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    await openWindow(page, "/", { windowLabel: "main" });
    await expect(homePage(page)).toBeVisible();
    await expect.poll(() => calls(page, "blackhole_installed")).toHaveLength(1);
    await expect
      .poll(() => errors)
      .toContain("Command blackhole_installed not found");
    await expect(page.getByRole("dialog", { name: "Blackhole" })).toHaveCount(
      0,
    );
  });

  test("shows the driver prompt on macOS while the flag allows it", async ({
    page,
  }) => {
    await openWindow(page, "/", {
      windowLabel: "main",
      platform: "macos",
      settings: {
        opacity: 1,
        contentProtected: false,
        blackholeStepsShows: true,
      },
    });
    const prompt = page.getByRole("dialog", { name: "Blackhole" });
    await expect(prompt).toBeVisible();
    await prompt.getByRole("button", { name: "Don't show again" }).click();
    await expect(prompt).toHaveCount(0);
    expect((await coreSettings(page))?.blackholeStepsShows).toBe(false);
  });

  test("draws the stored opacity once the settings arrive", async ({
    page,
  }) => {
    await openWindow(page, "/", {
      windowLabel: "main",
      hold: ["read_settings"],
      settings: {
        opacity: 0.4,
        contentProtected: false,
        blackholeStepsShows: false,
      },
    });
    await expect(homePage(page)).toBeVisible();
    expect(await opacityVar(page)).toBe("100%");
    await release(page, "read_settings");
    await expect.poll(() => opacityVar(page)).toBe("40%");
  });

  test("the transparency slider changes --opacity and stores the last value", async ({
    page,
  }) => {
    await openWindow(page, "/", { windowLabel: "main", opacityDelayMs: 60 });
    await expect
      .poll(() => calls(page, "update_content_protected"))
      .toHaveLength(1);
    await page
      .getByRole("button", { name: "Transparency", exact: true })
      .hover();
    const slider = page.getByRole("slider", { name: "Transparency level" });
    await slider.fill("57");
    await expect(page.getByTestId("opacity-value")).toHaveText("57%");
    expect(await opacityVar(page)).toBe("57%");

    // Steps faster than the core answers: each is shown at once, and the writes leave in
    // the order chosen, ending with the last value.
    await slider.focus();
    for (let i = 0; i < 8; i++) await slider.press("ArrowLeft");
    await expect(page.getByTestId("opacity-value")).toHaveText("49%");
    expect(await opacityVar(page)).toBe("49%");

    await expect
      .poll(async () => (await coreSettings(page))?.opacity)
      .toBe(0.49);
    const sent = (await calls(page, "update_opacity")).map(
      (c) => c.args.opacity as number,
    );
    expect(sent[0]).toBe(0.57);
    expect(sent.at(-1)).toBe(0.49);
    expect([...sent].sort((a, b) => b - a)).toEqual(sent);
  });

  test("the protection switch asks first and changes only when the core agrees", async ({
    page,
  }) => {
    await openWindow(page, "/", { windowLabel: "main" });
    const toggle = page.getByRole("button", {
      name: "Window hidden from screen sharing",
    });
    await expect(toggle).toBeVisible();

    await toggle.click();
    await expect(page.getByRole("dialog")).toHaveText(
      /Do you really want to stop hiding the app\?/,
    );
    await page.getByRole("button", { name: "No" }).click();
    await expect(page.getByRole("dialog")).toHaveCount(0);
    expect(await calls(page, "update_content_protected")).toHaveLength(1);

    await toggle.click();
    await page.getByRole("button", { name: "Yes" }).click();
    await expect(
      page.getByRole("button", { name: "Window visible" }),
    ).toBeVisible();
    expect(
      (await calls(page, "update_content_protected")).map((c) => c.args),
    ).toEqual([{ protected: true }, { protected: false }]);
    expect((await coreSettings(page))?.contentProtected).toBe(false);
  });

  test("the window buttons reach the current window", async ({ page }) => {
    await openWindow(page, "/", {
      windowLabel: "main",
      settings: {
        opacity: 1,
        contentProtected: false,
        blackholeStepsShows: false,
      },
    });
    await expect
      .poll(() => calls(page, "update_content_protected"))
      .toHaveLength(1);
    await page.getByRole("button", { name: "Minimize" }).click();
    await page.getByRole("button", { name: "Maximize" }).click();
    await page.getByRole("button", { name: "Close" }).click();
    await expect
      .poll(async () =>
        (await calls(page))
          .filter((c) => c.cmd.startsWith("plugin:window|"))
          .map((c) => c.cmd),
      )
      .toEqual([
        "plugin:window|is_minimizable",
        "plugin:window|minimize",
        "plugin:window|toggle_maximize",
        "plugin:window|close",
      ]);
  });

  const targets: Array<[tooltip: string, path: string, probe: PageProbe]> = [
    [
      "Contextual Help",
      "/ContextualHelp",
      (page) => page.getByText("Upload Documents", { exact: true }),
    ],
    [
      "Interviewee",
      "/Interviewee",
      (page) => page.getByText("Interview Type", { exact: true }),
    ],
    [
      "Sessions",
      "/Sessions",
      (page) => page.getByRole("heading", { name: "Sessions", level: 1 }),
    ],
    ["Profile", "/Profile", profilePage],
  ];

  test("the side navigation reaches every page and back returns", async ({
    page,
  }) => {
    // Six page changes, each with its transition and a lazily loaded page.
    test.slow();
    await openWindow(page, "/", { windowLabel: "main" });
    await expect(homePage(page)).toBeVisible();
    const rail = page.getByRole("navigation", { name: "Main navigation" });
    let previous = homePage;
    for (const [tooltip, path, probe] of targets) {
      await rail.hover();
      await rail.getByTitle(tooltip, { exact: true }).click();
      await expect(page).toHaveURL(new RegExp(`${path}$`));
      await expect(probe(page)).toBeVisible();
      // The page that was left is gone once the new one shows.
      await expect(previous(page)).toHaveCount(0);
      previous = probe;
    }
    await rail.hover();
    await rail.getByTitle("Home", { exact: true }).click();
    await expect(homePage(page)).toBeVisible();
    await expect(profilePage(page)).toHaveCount(0);

    await page.getByRole("button", { name: "Back" }).click();
    await expect(page).toHaveURL(/\/Profile$/);
    await expect(profilePage(page)).toBeVisible();
  });

  test("a page change slides the old page out left before the new one comes in from the right", async ({
    page,
  }) => {
    // The page's clock stands still during the change and moves on one frame at a time,
    // with a look at both pages after each frame: every step of both slides is seen,
    // however few frames a busy machine would draw on its own. The animation library
    // runs its slides on the browser's own animation clock when the browser offers one,
    // which no page clock holds; without it, it steps them on the page's frames.
    await page.addInitScript(() => {
      delete (Element.prototype as Partial<Element>).animate;
    });
    await page.clock.install();
    await openWindow(page, "/", { windowLabel: "main" });
    const home = homePage(page);
    await expect(home).toBeVisible();
    const restingX = (await home.boundingBox())!.x;
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);

    // Which of the two pages is in the document and where: the home page by its session
    // count card, the history by its title.
    const look = () =>
      page.evaluate(() => {
        const marks: Array<[string, Element | undefined]> = [
          [
            "Home",
            document.querySelector('[aria-label="Interviewee Sessions"]') ??
              undefined,
          ],
          [
            "Sessions",
            [...document.querySelectorAll("h1")].find(
              (h) => h.textContent === "Sessions",
            ),
          ],
        ];
        return marks.flatMap(([title, element]) =>
          element
            ? [{ title, x: Math.round(element.getBoundingClientRect().x) }]
            : [],
        );
      });

    await page.evaluate(() => window.history.pushState({}, "", "/Sessions"));
    await page.evaluate(() =>
      window.dispatchEvent(new PopStateEvent("popstate")),
    );
    // Until the history has been on screen for longer than its slide takes.
    const frame = 16;
    const frames: Array<Array<{ title: string; x: number }>> = [];
    let framesWithHistory = 0;
    while (framesWithHistory * frame < 400) {
      const seen = await look();
      frames.push(seen);
      if (seen.some((s) => s.title === "Sessions")) framesWithHistory++;
      await page.clock.runFor(frame);
    }

    expect(frames.every((seen) => seen.length <= 1)).toBe(true);
    const shown = frames.flat();
    const firstNew = shown.findIndex((s) => s.title === "Sessions");
    expect(firstNew).toBeGreaterThan(0);
    const leaving = shown.slice(0, firstNew);
    const entering = shown.slice(firstNew);
    expect(leaving.every((s) => s.title === "Home")).toBe(true);
    expect(Math.min(...leaving.map((s) => s.x))).toBeLessThan(restingX - 20);
    expect(entering.every((s) => s.title === "Sessions")).toBe(true);
    expect(entering[0].x).toBeGreaterThan(entering.at(-1)!.x + 20);
    // The slide ends where the page rests: the last frames no longer move.
    expect(entering.at(-1)!.x).toBe(entering.at(-2)!.x);
  });

  test("an unknown address shows not-found on the bare background", async ({
    page,
  }) => {
    await openWindow(page, "/nowhere", { windowLabel: "main" });
    await expect(page.getByText("Not Found")).toBeVisible();
    await expect(page.getByRole("button", { name: "Close" })).toHaveCount(0);
    await expect(background(page)).toBeVisible();
  });

  test("screenshot: the main layout is drawn", async ({ page }, testInfo) => {
    await openWindow(page, "/", { windowLabel: "main" });
    await expect(homePage(page)).toBeVisible();
    const png = await page.screenshot({
      path: testInfo.outputPath("main-layout.png"),
    });
    const pixels = await census(page, png);
    expect(pixels.dark).toBeGreaterThan(0.5);
    expect(pixels.light).toBeGreaterThan(0.0008);
  });
});
