import { beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { SignOutButton } from "@/components/signin/SignOutButton";
import { SESSION_KEY, SessionService } from "@/services/session.service";
import { ask } from "@/shell";
import { useSessionStore } from "@/stores/session.store";
import { fakeShell } from "@/tests/support/fakeShell";

const record = { idToken: "id", refreshToken: "r", userId: "9" };

function renderButton() {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <SignOutButton />
    </QueryClientProvider>,
  );
  return screen.getByRole("button", { name: "Sign out" });
}

const flow = () =>
  fakeShell.calls
    .map((call) => call.cmd)
    .filter((cmd) => !cmd.startsWith("plugin:store|get"));

beforeEach(async () => {
  await SessionService.open();
  fakeShell.stores.set(".session", new Map([[SESSION_KEY, record]]));
  useSessionStore.setState({ session: record });
  fakeShell.calls = [];
});

describe("SignOutButton", () => {
  it("asks first, then deletes the record and switches to the auth window", async () => {
    vi.mocked(ask).mockResolvedValueOnce(true);
    fireEvent.click(renderButton());

    await waitFor(() =>
      expect(fakeShell.commands("go_to_auth")).toHaveLength(1),
    );
    expect(ask).toHaveBeenCalledWith("Are you sure you want logout?", {
      title: "Logout",
      kind: "warning",
      okLabel: "Logout",
    });
    expect(flow()).toEqual([
      "plugin:store|delete",
      "plugin:store|save",
      "go_to_auth",
    ]);
    expect(fakeShell.stores.get(".session")?.has(SESSION_KEY)).toBe(false);
    expect(useSessionStore.getState().session).toBeUndefined();
  });

  it("does nothing when the user declines", async () => {
    vi.mocked(ask).mockResolvedValueOnce(false);
    fireEvent.click(renderButton());
    await waitFor(() => expect(ask).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(flow()).toEqual([]);
    expect(useSessionStore.getState().session).toEqual(record);
  });

  it("a sign-out whose auth window cannot be opened says so, and a second try switches", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.mocked(ask).mockResolvedValue(true);
    fakeShell.fail("go_to_auth", "Failed to create the auth window");
    const button = renderButton();
    fireEvent.click(button);

    expect(await screen.findByRole("alert")).toHaveTextContent(
      "The auth window could not be opened: Failed to create the auth window",
    );
    // Signed out all the same: nothing is left to sign in with.
    expect(fakeShell.stores.get(".session")?.has(SESSION_KEY)).toBe(false);

    fakeShell.answer("go_to_auth", null);
    fireEvent.click(button);
    await waitFor(() =>
      expect(fakeShell.commands("go_to_auth")).toHaveLength(2),
    );
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });

  it.each([
    [
      "the record cannot be deleted",
      "delete",
      "Failed to sign out. Please try again.",
    ],
    ["the dialog fails", "ask", "dialog unavailable"],
  ])(
    "when %s: shows the alert, stays signed in, and a second try clears it",
    async (_case, failing, alert) => {
      vi.spyOn(console, "error").mockImplementation(() => undefined);
      if (failing === "ask") {
        vi.mocked(ask).mockRejectedValueOnce(new Error("dialog unavailable"));
      } else {
        vi.mocked(ask).mockResolvedValueOnce(true);
        vi.spyOn(SessionService, "clearSession").mockRejectedValueOnce(
          "store locked",
        );
      }
      const button = renderButton();
      fireEvent.click(button);

      expect(await screen.findByRole("alert")).toHaveTextContent(alert);
      expect(fakeShell.commands("go_to_auth")).toEqual([]);
      expect(useSessionStore.getState().session).toEqual(record);
      expect(fakeShell.stores.get(".session")?.get(SESSION_KEY)).toEqual(
        record,
      );

      vi.mocked(ask).mockResolvedValueOnce(true);
      fireEvent.click(button);
      await waitFor(() =>
        expect(fakeShell.commands("go_to_auth")).toHaveLength(1),
      );
      expect(screen.queryByRole("alert")).toBeNull();
      expect(useSessionStore.getState().session).toBeUndefined();
    },
  );
});
