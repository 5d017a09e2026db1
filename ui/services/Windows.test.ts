import { describe, expect, it, vi } from "vitest";
import { WindowService } from "@/services/Windows";
import { fakeShell } from "@/tests/support/fakeShell";

describe("WindowService", () => {
  it.each([
    ["closeCurrentWindow", [], "plugin:window|close", { label: "main" }],
    ["closeWindow", ["auth"], "plugin:window|close", { label: "auth" }],
    [
      "maximizeCurrentWindow",
      [],
      "plugin:window|toggle_maximize",
      { label: "main" },
    ],
    ["goToMain", [], "go_to_main", {}],
    ["goToAuth", [], "go_to_auth", {}],
  ] as const)("%s sends %s", async (operation, args, cmd, sent) => {
    const run = WindowService[operation] as (...a: unknown[]) => Promise<void>;
    await expect(run(...args)).resolves.toBeUndefined();
    expect(fakeShell.calls).toEqual([{ cmd, args: sent }]);
  });

  it("minimises only a minimisable window", async () => {
    await WindowService.minimizeCurrentWindow();
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
      "plugin:window|is_minimizable",
      "plugin:window|minimize",
    ]);

    fakeShell.reset();
    fakeShell.answer("plugin:window|is_minimizable", false);
    await WindowService.minimizeCurrentWindow();
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
      "plugin:window|is_minimizable",
    ]);
  });

  it.each([
    [
      "closeCurrentWindow",
      [],
      "plugin:window|close",
      "Failed to close window:",
    ],
    [
      "closeWindow",
      ["main"],
      "plugin:window|close",
      "Failed to close window main:",
    ],
    [
      "minimizeCurrentWindow",
      [],
      "plugin:window|is_minimizable",
      "Failed to minimize window:",
    ],
    [
      "maximizeCurrentWindow",
      [],
      "plugin:window|toggle_maximize",
      "Failed to maximize window:",
    ],
  ] as const)(
    "%s logs %j on failure and does not throw",
    async (operation, args, cmd, text) => {
      const error = vi
        .spyOn(console, "error")
        .mockImplementation(() => undefined);
      fakeShell.fail(cmd, "refused");
      const run = WindowService[operation] as (
        ...a: unknown[]
      ) => Promise<void>;
      await expect(run(...args)).resolves.toBeUndefined();
      expect(error).toHaveBeenCalledWith(text, "refused");
    },
  );

  it.each([
    ["goToMain", "go_to_main", "main"],
    ["goToAuth", "go_to_auth", "auth"],
  ] as const)(
    "%s logs a refused switch and rejects with it",
    async (operation, cmd, target) => {
      const error = vi
        .spyOn(console, "error")
        .mockImplementation(() => undefined);
      fakeShell.fail(cmd, "No window to show");
      await expect(WindowService[operation]()).rejects.toThrow(
        `The ${target} window could not be opened: No window to show`,
      );
      expect(error).toHaveBeenCalledWith(
        `Failed to go to ${target} window:`,
        "No window to show",
      );
    },
  );

  it("logs closing a window that does not exist with its label", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    fakeShell.windows.delete("main");
    await WindowService.closeWindow("main");
    expect(error).toHaveBeenCalledWith(
      "Failed to close window main:",
      "Window not found",
    );
  });
});
