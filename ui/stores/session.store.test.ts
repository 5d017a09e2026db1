import { beforeEach, describe, expect, it, vi } from "vitest";
import { SESSION_KEY, SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { fakeShell } from "@/tests/support/fakeShell";

const store = () => useSessionStore.getState();
const record = {
  idToken: "id",
  refreshToken: "r",
  userId: "9",
  workspaceId: 3,
};

beforeEach(async () => {
  useSessionStore.setState({ session: undefined });
  await SessionService.open();
});

describe("useSessionStore", () => {
  it("init leaves no session on a first run and writes nothing", async () => {
    await store().init();
    expect(store().session).toBeUndefined();
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
      "plugin:store|load",
      "plugin:store|get",
    ]);
  });

  it("init takes the stored record", async () => {
    fakeShell.stores.set(".session", new Map([[SESSION_KEY, record]]));
    await store().init();
    expect(store().session).toEqual(record);
  });

  it("updateSession replaces the record in memory only", () => {
    store().updateSession(record);
    expect(store().session).toEqual(record);
    expect(fakeShell.commands("plugin:store|set")).toHaveLength(0);
  });

  it("clearSession deletes the record, then empties the session", async () => {
    fakeShell.stores.set(".session", new Map([[SESSION_KEY, record]]));
    store().updateSession(record);
    await expect(store().clearSession()).resolves.toBe(true);
    expect(store().session).toBeUndefined();
    expect(fakeShell.commands("plugin:store|save")).toHaveLength(1);
    expect(fakeShell.stores.get(".session")?.has(SESSION_KEY)).toBe(false);
  });

  it("clearSession keeps the session when the deletion fails, and logs it", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    vi.spyOn(SessionService, "clearSession").mockRejectedValue("locked");
    store().updateSession(record);
    await expect(store().clearSession()).resolves.toBe(false);
    expect(store().session).toEqual(record);
    expect(error).toHaveBeenCalledWith(
      "Failed to clear the session:",
      "locked",
    );
  });
});
