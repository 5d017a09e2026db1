import { beforeEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import { createAppRouter } from "@/router";
import { SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { INITIAL_SETTINGS, useSettingsStore } from "@/stores/settings.store";
import { fakeShell } from "../support/fakeShell";

beforeEach(async () => {
  useSettingsStore.setState({ settings: INITIAL_SETTINGS });
  useSessionStore.setState({ session: undefined });
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  await SessionService.open();
  fakeShell.calls = [];
});

async function open(path: string) {
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  const queryClient = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  render(
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  return router;
}

describe("route tree", () => {
  it.each([
    ["/", "Home", "main"],
    ["/auth/step1", "Welcome to Tavik AI", "auth"],
    ["/auth/step1/", "Welcome to Tavik AI", "auth"],
    ["/auth/step2", "Tavik AI", "auth"],
    ["/auth/step3", "Verify Your Account", "auth"],
    ["/auth/mac", "Welcome to Tavik AI", "auth"],
    ["/Interviewee", "Interview set-up", "main"],
    ["/interviewee/s-1", "Live interview", "main"],
    ["/ContextualHelp", "Contextual help set-up", "main"],
    ["/contextualHelp/s-2/", "Live help", "main"],
    ["/Sessions", "Sessions", "main"],
    ["/sessions/", "Sessions", "main"],
    ["/sessions/s-3?type=interviewee", "Session details", "main"],
    ["/Profile", "Profile", "main"],
  ])("%s shows %s in the %s layout", async (path, title, layout) => {
    await open(path);
    expect(
      await screen.findByRole("heading", { name: title, level: 2 }),
    ).toBeInTheDocument();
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
  });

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
    await open("/");
    await screen.findByRole("heading", { name: "Home", level: 2 });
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
    expect(fakeShell.commands("plugin:store|get")).toHaveLength(1);
    expect(fakeShell.commands("blackhole_installed")).toHaveLength(1);
  });
});
