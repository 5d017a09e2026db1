import { beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import { SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { INITIAL_SETTINGS, useSettingsStore } from "@/stores/settings.store";
import { fakeShell } from "@/tests/support/fakeShell";
import { renderApp } from "@/tests/support/renderApp";

beforeEach(async () => {
  useSettingsStore.setState({ settings: INITIAL_SETTINGS });
  useSessionStore.setState({ session: undefined });
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  await SessionService.open();
  // The live pages list the sound devices as they open.
  fakeShell.answer("list_audios", ["Speakers"]);
  fakeShell.answer("default_audio", "Speakers");
  fakeShell.answer("list_mics", ["Microphone"]);
  fakeShell.answer("default_mic", "Microphone");
  fakeShell.calls = [];
});

const open = renderApp;

// What each page shows whatever its requests answer. No page setting is given, so
// every service request fails inside the page before it leaves the test.
// A page's first visit transforms its whole module graph, which takes seconds while
// the rest of the suite runs alongside.
const FIRST_VISIT = { timeout: 20_000 };
type Probe = () => Promise<HTMLElement>;
const heading =
  (name: string, level: number): Probe =>
  () =>
    screen.findByRole("heading", { name, level }, FIRST_VISIT);
const text =
  (shown: string): Probe =>
  () =>
    screen.findByText(shown, {}, FIRST_VISIT);
const labelled =
  (label: string): Probe =>
  () =>
    screen.findByLabelText(label, { exact: true }, FIRST_VISIT);
const livePage =
  (devicePanel: string): Probe =>
  async () => {
    await screen.findByRole("combobox", { name: devicePanel }, FIRST_VISIT);
    return screen.getByRole("button", { name: "Start" });
  };

const homeProbe = labelled("Interviewee Sessions");

describe("route tree", { timeout: 30_000 }, () => {
  it.each([
    {
      path: "/",
      shows: "the session counts",
      probe: homeProbe,
      layout: "main",
    },
    ...[
      ["/auth/step1", "Welcome to Tavik AI"],
      ["/auth/step1/", "Welcome to Tavik AI"],
      ["/auth/step2", "Tavik AI"],
      ["/auth/step3", "Verify Your Account"],
      ["/auth/mac", "Welcome to Tavik AI"],
    ].map(([path, title]) => ({
      path,
      shows: title,
      probe: heading(title, 2),
      layout: "auth",
    })),
    {
      path: "/Interviewee",
      shows: "the interview set-up form",
      probe: text("Interview Type"),
      layout: "main",
    },
    {
      path: "/interviewee/s-1",
      shows: "a live page hearing the microphone",
      probe: livePage("Mic Device"),
      layout: "main",
    },
    {
      path: "/ContextualHelp",
      shows: "the help set-up form",
      probe: text("Upload Documents"),
      layout: "main",
    },
    {
      path: "/contextualHelp/s-2/",
      shows: "a live page hearing the system sound",
      probe: livePage("Audio Device"),
      layout: "main",
    },
    {
      path: "/Sessions",
      shows: "the session history",
      probe: heading("Sessions", 1),
      layout: "main",
    },
    {
      path: "/sessions/",
      shows: "the session history",
      probe: heading("Sessions", 1),
      layout: "main",
    },
    {
      path: "/sessions/s-3?type=interviewee",
      shows: "one session's details, failing without its service setting",
      probe: () => screen.findByRole("alert", {}, FIRST_VISIT),
      layout: "main",
    },
    {
      path: "/Profile",
      shows: "the profile",
      probe: () =>
        screen.findByRole("button", { name: "Sign out" }, FIRST_VISIT),
      layout: "main",
    },
  ])(
    "$path shows $shows in the $layout layout",
    async ({ path, probe, layout }) => {
      await open(path);
      expect(await probe()).toBeInTheDocument();
      if (layout === "main") {
        expect(screen.getByText("Tavik Ai")).toBeInTheDocument();
        expect(
          screen.getByRole("navigation", { name: "Main navigation" }),
        ).toBeInTheDocument();
      } else {
        expect(screen.queryByText("Tavik Ai")).toBeNull();
        expect(
          screen.getByAltText("Voice Recognition Technology"),
        ).toBeInTheDocument();
      }
    },
  );

  it("shows an unknown address on the bare background, without a title bar", async () => {
    await open("/nowhere");
    expect(await screen.findByText(/not found/i)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
    expect(screen.getByTestId("window-background")).toBeInTheDocument();
  });

  it("shows an unknown address under /auth inside the auth layout", async () => {
    await open("/auth/nowhere");
    expect(await screen.findByText(/not found/i)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Close" })).toBeInTheDocument();
  });

  it("starts the settings and session reads once, and asks about the driver in the main window", async () => {
    fakeShell.answer("read_settings", {
      opacity: 0.4,
      contentProtected: true,
      blackholeStepsShows: false,
    });
    // The home page looks the user id up in the stored session too, so the root
    // layout's session read is counted where it starts.
    const readSession = useSessionStore.getState().init;
    const sessionReads = vi.fn(readSession);
    useSessionStore.setState({ init: sessionReads });
    onTestFinished(() => useSessionStore.setState({ init: readSession }));
    await open("/");
    await homeProbe();
    await waitFor(() =>
      expect(
        screen
          .getByTestId("window-background")
          .style.getPropertyValue("--opacity"),
      ).toBe("40%"),
    );
    expect(fakeShell.commands("read_settings")).toHaveLength(1);
    expect(fakeShell.commands("update_content_protected")).toEqual([
      { cmd: "update_content_protected", args: { protected: true } },
    ]);
    expect(sessionReads).toHaveBeenCalledTimes(1);
    expect(fakeShell.commands("plugin:store|get")).toContainEqual({
      cmd: "plugin:store|get",
      args: { key: "userSession" },
    });
    expect(fakeShell.commands("blackhole_installed")).toHaveLength(1);
  });
});
