import { beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, screen, waitFor, within } from "@testing-library/react";
import type { InternalAxiosRequestConfig } from "axios";
import { SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { recordingClient } from "@/tests/support/formHarness";
import { renderApp } from "@/tests/support/renderApp";

// The history, details, dashboard and profile pages against services that fail or
// answer oddly: a failure is an alert, never an empty result, a zero or a spinner.

const services = vi.hoisted(() => ({
  current: null as null | { api: unknown },
}));
vi.mock("@/hooks/api/clients", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/hooks/api/clients")>()),
  useInterviewClient: () => ({ api: services.current?.api }),
  useHelpClient: () => ({ api: services.current?.api }),
  useAccountClient: () => ({ api: services.current?.api }),
  useMainClient: () => ({ api: services.current?.api }),
}));

type Answer = { status: number; data: unknown };
let service: ReturnType<typeof recordingClient>;

/** Answers each request by its path. */
function answer(byPath: Record<string, Answer>) {
  service.answerWith((config: InternalAxiosRequestConfig) => {
    const found = byPath[config.url ?? ""];
    if (!found) throw new Error(`unexpected request ${config.url}`);
    return found;
  });
}

const FIRST_VISIT = { timeout: 20_000 };

const open = renderApp;

const down = { status: 503, data: { detail: "Session service unavailable" } };

beforeEach(async () => {
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  await SessionService.open();
  useSessionStore.setState({ session: { userId: "7", idToken: "t" } });
  service = recordingClient();
  services.current = service;
});

describe("pages whose request failed", { timeout: 30_000 }, () => {
  it("the dashboard shows the failed list in both cards and both recent lists", async () => {
    answer({ "/get_session_ids_by_user_id": down, "/login": down });
    await open("/");
    const interviewCard = await screen.findByLabelText(
      "Interviewee Sessions",
      {},
      FIRST_VISIT,
    );
    expect(await within(interviewCard).findByRole("alert")).toHaveTextContent(
      "Session service unavailable",
    );
    expect(
      within(screen.getByLabelText("Help Sessions")).getByRole("alert"),
    ).toBeInTheDocument();
    expect(await screen.findAllByRole("alert")).toHaveLength(4);
    expect(screen.queryByText(/sessions founds\./)).toBeNull();
    expect(within(interviewCard).queryByText("0")).toBeNull();
  });

  it.each([
    ["a failed list", "/sessions", down, "Error loading sessions"],
    [
      "a failed details query",
      "/sessions/s-3?type=Interviewee",
      down,
      "Session service unavailable",
    ],
    [
      "a details answer without a session",
      "/sessions/s-3?type=Contextual%20Help",
      { status: 200, data: null },
      "This session could not be loaded.",
    ],
    [
      "a failed user look-up",
      "/profile",
      { status: 500, data: { message: "Account lookup failed" } },
      "Account lookup failed",
    ],
  ])("%s on %s shows the alert", async (_case, path, failing, alert) => {
    answer({
      "/get_session_ids_by_user_id": failing,
      "/get_session_by_id": failing,
      "/login": failing,
    });
    await open(path);
    expect(await screen.findByRole("alert", {}, FIRST_VISIT)).toHaveTextContent(
      alert,
    );
    expect(screen.queryByLabelText("Loading session")).toBeNull();
    expect(screen.queryByText("No sessions found")).toBeNull();
  });
});

const HTML = {
  status: 200,
  data: "<!doctype html><html><body>Sign in to the Wi-Fi</body></html>",
};
const ok = (data: unknown) => ({ status: 200, data });
const UNREADABLE = {
  interview: "The interview service sent an answer the app cannot read.",
  help: "The help service sent an answer the app cannot read.",
  user: "The user service sent an answer the app cannot read.",
};
const entry = (id: unknown) => ({
  session_id: id,
  module: "interviewee",
  timestamp: "2026-11-30T18:00:00Z",
});

describe("answers of the wrong shape", { timeout: 30_000 }, () => {
  it.each([
    ["the history list", "/sessions", "/get_session_ids_by_user_id", HTML],
    [
      "the history list",
      "/sessions",
      "/get_session_ids_by_user_id",
      ok({ sessions: "none" }),
    ],
    ["the history list", "/sessions", "/get_session_ids_by_user_id", ok([])],
    [
      "the history list",
      "/sessions",
      "/get_session_ids_by_user_id",
      ok({ total_sessions: 2 }),
    ],
    [
      "the details",
      "/sessions/s-1?type=Interviewee",
      "/get_session_by_id",
      HTML,
    ],
    [
      "the details",
      "/sessions/s-1?type=Interviewee",
      "/get_session_by_id",
      ok({ messages: "none" }),
    ],
    ["the profile", "/profile", "/login", HTML],
    ["the profile", "/profile", "/login", ok(null)],
    ["the profile", "/profile", "/login", ok({ result: {} })],
    [
      "the profile",
      "/profile",
      "/login",
      ok({ result: { user_data: { first_name: 7 } } }),
    ],
  ])(
    "%s at %s: %s answering %j shows the alert",
    async (_view, path, asked, wrong) => {
      answer({
        "/get_session_ids_by_user_id": ok({ sessions: [], total_sessions: 0 }),
        "/get_session_by_id": ok({ messages: [] }),
        "/login": ok({ result: { user_data: {} } }),
        [asked]: wrong,
      });
      await open(path);
      const sentence =
        asked === "/login" ? UNREADABLE.user : UNREADABLE.interview;
      expect(
        await screen.findByRole("alert", {}, FIRST_VISIT),
      ).toHaveTextContent(sentence);
      expect(screen.queryByText("No sessions found")).toBeNull();
      expect(screen.queryByLabelText("Loading session")).toBeNull();
      // The window keeps its own frame.
      expect(screen.getByText("Tavik Ai")).toBeInTheDocument();
    },
  );

  it("the dashboard says so in both counts and both recent lists", async () => {
    answer({ "/get_session_ids_by_user_id": HTML, "/login": HTML });
    await open("/");
    await screen.findAllByRole("alert", {}, FIRST_VISIT);
    await waitFor(() => expect(screen.getAllByRole("alert")).toHaveLength(4));
    const texts = screen
      .getAllByRole("alert")
      .map((alert) => alert.textContent);
    expect(texts.filter((text) => text === UNREADABLE.interview)).toHaveLength(
      2,
    );
    expect(texts.filter((text) => text === UNREADABLE.help)).toHaveLength(2);
    expect(screen.queryByText(/sessions founds\./)).toBeNull();
    expect(
      within(screen.getByLabelText("Interviewee Sessions")).queryByText("0"),
    ).toBeNull();
  });

  it("a bad session row is left out of the history and the dashboard, and both say so", async () => {
    answer({
      "/get_session_ids_by_user_id": ok({
        sessions: [entry("s-1"), entry(null), { session_id: "s-3" }],
        total_sessions: 3,
      }),
    });
    await open("/sessions");
    expect(await screen.findByRole("alert", {}, FIRST_VISIT)).toHaveTextContent(
      "2 sessions could not be read and are not shown.",
    );
    expect(screen.getAllByText("Interviewee Session")).toHaveLength(1);
    cleanup();

    await open("/");
    await waitFor(() =>
      expect(
        screen.getAllByText("2 sessions could not be read and are not shown."),
      ).toHaveLength(2),
    );
  });

  it("a message whose content is no text is left out of the details, and they say so", async () => {
    answer({
      "/get_session_by_id": ok({
        messages: [
          { sender: "Interviewer", content: "Tell me about yourself." },
          { sender: "interview-ai", content: null },
          { sender: "interview-ai", content: 42 },
          { sender: "interview-ai", content: "I build compilers." },
        ],
      }),
    });
    await open("/sessions/s-1?type=Contextual%20Help");
    expect(await screen.findByRole("alert", {}, FIRST_VISIT)).toHaveTextContent(
      "2 messages could not be read and are not shown.",
    );
    // Looked up and checked at once: the answer's drawing replaces its first, plain form.
    await waitFor(() =>
      expect(screen.getByText("I build compilers.")).toBeInTheDocument(),
    );
    expect(screen.getByText("Tell me about yourself.")).toBeInTheDocument();
  });
});

describe("dates that are missing or unreadable show nothing", () => {
  const today = new Date().toISOString().slice(0, 10);
  const noDates = ["", "not a date", undefined];

  it("on the session list, the recent list and the details", async () => {
    answer({
      "/get_session_ids_by_user_id": {
        status: 200,
        data: {
          sessions: noDates.map((timestamp, i) => ({
            session_id: `s-${i}`,
            module: "interviewee",
            timestamp,
          })),
          total_sessions: 3,
        },
      },
      "/get_session_by_id": {
        status: 200,
        data: {
          messages: noDates.map((timestamp) => ({
            sender: "interview-ai",
            content: "An answer",
            timestamp,
          })),
        },
      },
      "/login": { status: 200, data: { result: { user_data: {} } } },
    });
    for (const path of ["/sessions", "/", "/sessions/s-1?type=Interviewee"]) {
      await open(path);
      const probe =
        path === "/"
          ? () => screen.findAllByText("Last Interviewee", {}, FIRST_VISIT)
          : path === "/sessions"
            ? () => screen.findAllByText("Interviewee Session", {}, FIRST_VISIT)
            : () => screen.findAllByText("An answer", {}, FIRST_VISIT);
      expect((await probe()).length).toBeGreaterThan(0);
      const shown = document.body.textContent ?? "";
      expect(shown).not.toContain("Invalid Date");
      expect(shown).not.toContain(today);
      expect(shown).not.toMatch(/ at \d/);
      cleanup();
    }
  });

  it("on the profile: no 'Joined' line without a readable date", async () => {
    answer({
      "/login": {
        status: 200,
        data: {
          result: {
            user_data: { first_name: "Ada", last_name: "L", createdAt: "soon" },
          },
        },
      },
    });
    await open("/profile");
    expect(
      await screen.findByText("Ada L", {}, FIRST_VISIT),
    ).toBeInTheDocument();
    expect(screen.queryByText(/Joined/)).toBeNull();
  });
});
