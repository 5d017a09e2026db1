import { beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import type { InternalAxiosRequestConfig } from "axios";
import { createAppRouter } from "@/router";
import { SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { recordingClient } from "@/tests/support/formHarness";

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

async function open(path: string) {
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  render(
    <QueryClientProvider
      client={
        new QueryClient({ defaultOptions: { queries: { retry: false } } })
      }
    >
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
}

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
