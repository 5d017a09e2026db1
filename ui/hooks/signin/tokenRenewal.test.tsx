import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import type { CognitoUserSession } from "amazon-cognito-identity-js";
import { UnsavedSessionAlert } from "@/components/signin/UnsavedSessionAlert";
import { renewedToken } from "@/hooks/signin/renewedToken";
import { signOut } from "@/hooks/signin/signOut";
import {
  currentSession,
  renewIdToken,
  type RefreshSession,
} from "@/hooks/signin/tokenRenewal";
import { SESSION_KEY, SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { fakeShell } from "@/tests/support/fakeShell";

const stored = {
  accessToken: "access-0",
  expireAt: 1,
  idToken: "id-0",
  refreshToken: "refresh-1",
  username: "ann@example.test",
  userId: "42",
  workspaceId: 7,
};

function identity(n: number): CognitoUserSession {
  return {
    getIdToken: () => ({
      getJwtToken: () => `id-${n}`,
      getExpiration: () => 1000 + n,
    }),
    getAccessToken: () => ({ getJwtToken: () => `access-${n}` }),
    getRefreshToken: () => ({ getToken: () => "refresh-1" }),
  } as unknown as CognitoUserSession;
}

async function renew(refresh: RefreshSession): Promise<string> {
  const session = await currentSession();
  if (!session) throw new Error("no session");
  return renewedToken(renewIdToken(session, refresh, "no session"), "failed:");
}

const record = () => fakeShell.stores.get(".session")?.get(SESSION_KEY);

beforeEach(async () => {
  await SessionService.open();
  fakeShell.stores.set(".session", new Map([[SESSION_KEY, stored]]));
  await useSessionStore.getState().init();
});

describe("a renewal whose tokens cannot be written", () => {
  it("keeps the user signed in with the renewed tokens, says so, and writes at the next renewal", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    render(<UnsavedSessionAlert />);
    // The core rejects a failed write with a plain text.
    vi.spyOn(SessionService, "renewSession").mockRejectedValueOnce(
      "Failed to write the store: disk full",
    );

    await act(() =>
      expect(renew(async () => identity(1))).resolves.toBe("id-1"),
    );
    expect(fakeShell.commands("go_to_auth")).toEqual([]);
    expect(record()).toEqual(stored);
    expect(useSessionStore.getState().session).toEqual({
      ...stored,
      accessToken: "access-1",
      idToken: "id-1",
      expireAt: 1001,
    });
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Your renewed sign-in could not be saved; it will be saved again at the next renewal.",
    );
    expect(error).toHaveBeenCalledWith(
      "Failed to save the renewed session:",
      "Failed to write the store: disk full",
    );

    await act(() =>
      expect(renew(async () => identity(2))).resolves.toBe("id-2"),
    );
    expect(record()).toMatchObject({ idToken: "id-2", userId: "42" });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  // Last in this file: a finished sign-out holds renewals for the page's life.
  it("a sign-out during the failed write leaves nothing in memory", async () => {
    let failWrite!: () => void;
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(SessionService, "renewSession").mockImplementationOnce(
      () => new Promise((_, reject) => (failWrite = () => reject("locked"))),
    );
    const renewal = renew(async () => identity(1));
    await vi.waitFor(() => expect(failWrite).toBeDefined());
    await signOut();
    failWrite();
    await expect(renewal).rejects.toThrow("signed out");
    expect(useSessionStore.getState()).toMatchObject({
      session: undefined,
      unsaved: false,
    });
  });
});
