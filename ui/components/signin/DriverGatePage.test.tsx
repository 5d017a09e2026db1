import { beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import { createAppRouter } from "@/router";
import { SessionService } from "@/services/session.service";
import { fakeShell } from "@/tests/support/fakeShell";

beforeEach(async () => {
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  await SessionService.open();
});

function openGate() {
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: ["/auth/mac"] }),
  });
  render(
    <QueryClientProvider client={new QueryClient()}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  return router;
}

const path = (router: ReturnType<typeof openGate>) =>
  router.state.location.pathname;

describe("DriverGatePage", () => {
  it("keeps offering the install where the core has no driver commands", async () => {
    const router = openGate();
    const install = await screen.findByRole("button", {
      name: "Install Blackhole",
    });
    fireEvent.click(install);
    await waitFor(() =>
      expect(fakeShell.commands("blackhole_installed")).toHaveLength(2),
    );
    expect(console.log).toHaveBeenCalledWith("blackhole installed", undefined);
    expect(screen.getByRole("button", { name: "Install Blackhole" })).toBe(
      install,
    );
    expect(path(router)).toBe("/auth/mac");
  });

  it("goes to the welcome page when the driver is there already", async () => {
    fakeShell.answer("blackhole_installed", true);
    const router = openGate();
    await waitFor(() => expect(path(router)).toBe("/auth/step1"));
  });

  it("goes on to sign-in once the install succeeded", async () => {
    let installed = false;
    fakeShell.answer("blackhole_installed", () => installed);
    fakeShell.answer("install_blackhole", () => {
      installed = true;
      return null;
    });
    const router = openGate();
    fireEvent.click(
      await screen.findByRole("button", { name: "Install Blackhole" }),
    );
    await waitFor(() => expect(path(router)).toBe("/auth/step2"));
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual(
      expect.arrayContaining([
        "blackhole_installed",
        "install_blackhole",
        "blackhole_installed",
      ]),
    );
  });
});
