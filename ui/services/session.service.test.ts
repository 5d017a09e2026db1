import { describe, expect, it, vi } from "vitest";
import {
  createSessionService,
  SESSION_KEY,
  type IdentitySession,
} from "@/services/session.service";
import { fakeShell } from "@/tests/support/fakeShell";

function identity(
  tag: string,
  exp: number,
  refresh = "refresh-1",
): IdentitySession {
  return {
    getAccessToken: () => ({ getJwtToken: () => `access-${tag}` }),
    getIdToken: () => ({
      getJwtToken: () => `id-${tag}`,
      getExpiration: () => exp,
    }),
    getRefreshToken: () => ({ getToken: () => refresh }),
  };
}

async function openedService() {
  const service = createSessionService();
  await service.open();
  return service;
}

describe("SessionService", () => {
  it("writes all seven keys in order, then saves", async () => {
    const service = await openedService();
    await service.setSession(
      identity("a", 1_767_225_600),
      "Ann@Example.com",
      "42",
      7,
    );

    const record = fakeShell.stores.get(".session")?.get(SESSION_KEY);
    expect(Object.keys(record as object)).toEqual([
      "accessToken",
      "expireAt",
      "idToken",
      "refreshToken",
      "username",
      "userId",
      "workspaceId",
    ]);
    expect(record).toEqual({
      accessToken: "access-a",
      expireAt: 1_767_225_600,
      idToken: "id-a",
      refreshToken: "refresh-1",
      username: "Ann@Example.com",
      userId: "42",
      workspaceId: 7,
    });
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
      "plugin:store|load",
      "plugin:store|set",
      "plugin:store|save",
    ]);
    expect(fakeShell.calls[0].args).toEqual({ path: ".session" });
  });

  it("reads, replaces and clears the record", async () => {
    const service = await openedService();
    await expect(service.getSession()).resolves.toBeUndefined();

    await service.setSession(identity("a", 100), "a@x.io", "1", 1);
    await service.setSession(identity("b", 200), "b@x.io", "2", 2);
    await expect(service.getSession()).resolves.toMatchObject({
      idToken: "id-b",
      userId: "2",
    });

    await service.clearSession();
    expect(fakeShell.calls.slice(-2).map((c) => c.cmd)).toEqual([
      "plugin:store|delete",
      "plugin:store|save",
    ]);
    expect(fakeShell.stores.get(".session")?.has(SESSION_KEY)).toBe(false);
    await expect(service.getSession()).resolves.toBeUndefined();
  });

  it("passes a failed save on to the caller", async () => {
    const service = await openedService();
    const { fakeShellModule } = await import("@/tests/support/fakeShell");
    const store = await fakeShellModule.loadStore(".session");
    vi.spyOn(store, "save").mockRejectedValue("disk full");
    service.useStore(store);
    await expect(
      service.setSession(identity("a", 1), "a", "1", 1),
    ).rejects.toBe("disk full");
  });

  it("goes on with an empty store when the file cannot be opened", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    fakeShell.loadStoreError = "cannot unprotect";
    const service = await openedService();

    expect(error).toHaveBeenCalledWith(
      "Failed to open the session store:",
      "cannot unprotect",
    );
    await expect(service.getSession()).resolves.toBeUndefined();
    await expect(
      service.setSession(identity("a", 1), "a", "1", 1),
    ).rejects.toThrow("The session store is unavailable: cannot unprotect");
  });
});

describe("a stored record of the wrong shape", () => {
  it.each<[string, unknown]>([
    ["a text", "<html>"],
    ["a list", [1, 2]],
    ["an id token that is no text", { idToken: 42, userId: "1" }],
    ["a workspace that is no number", { idToken: "t", workspaceId: "7" }],
  ])("%s fails the read as unreadable", async (_case, stored) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.stores.set(".session", new Map([[SESSION_KEY, stored]]));
    const service = await openedService();
    await expect(service.getSession()).rejects.toThrow(
      "The stored session sent an answer the app cannot read.",
    );
  });

  it("keeps keys of its own through a renewal", async () => {
    fakeShell.stores.set(
      ".session",
      new Map([[SESSION_KEY, { idToken: "old", userId: "1", theme: "dark" }]]),
    );
    const service = await openedService();
    const record = await service.getSession();
    await service.renewSession(identity("new", 5), record ?? {});
    expect(fakeShell.stores.get(".session")?.get(SESSION_KEY)).toMatchObject({
      idToken: "id-new",
      userId: "1",
      theme: "dark",
    });
  });
});
