import { describe, expect, it, vi } from "vitest";
import { MacService } from "@/services/macos";
import { fakeShell } from "@/tests/support/fakeShell";

describe("MacService", () => {
  it("answers the driver check and asks for the installation", async () => {
    fakeShell.answer("blackhole_installed", true);
    fakeShell.answer("install_blackhole", null);
    await expect(MacService.isBlackholeInstalled()).resolves.toBe(true);
    await expect(MacService.installBlackhole()).resolves.toBeUndefined();
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
      "blackhole_installed",
      "install_blackhole",
    ]);
  });

  it("logs the unknown-command error of a core without the driver commands", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    await expect(MacService.isBlackholeInstalled()).resolves.toBeUndefined();
    await expect(MacService.installBlackhole()).resolves.toBeUndefined();
    expect(error.mock.calls).toEqual([
      ["Command blackhole_installed not found"],
      ["Command install_blackhole not found"],
    ]);
  });
});
