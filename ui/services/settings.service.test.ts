import { describe, expect, it, vi } from "vitest";
import { createSettingsService } from "@/services/settings.service";
import { fakeShell } from "@/tests/support/fakeShell";

/** An answer the test releases by hand, to hold a command in flight. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("SettingsService", () => {
  it("sends each command with its arguments and logs the answers", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    const service = createSettingsService();

    await expect(service.readSettings()).resolves.toEqual({
      opacity: 1,
      contentProtected: true,
      blackholeStepsShows: false,
    });
    await expect(service.setOpacity(0.4)).resolves.toBe(true);
    fakeShell.answer("update_content_protected", false);
    await expect(service.setContentProtected(true)).resolves.toBe(false);
    await expect(service.setBlackholeStepsShow(false)).resolves.toBe(true);

    expect(fakeShell.calls).toEqual([
      { cmd: "read_settings", args: {} },
      { cmd: "update_opacity", args: { opacity: 0.4 } },
      { cmd: "update_content_protected", args: { protected: true } },
      { cmd: "update_blackhole_steps_show", args: { show: false } },
    ]);
    expect(log.mock.calls).toEqual([
      ["🚀 ~ setOpacity ~ rs:", true],
      ["🚀 ~ setContentProtected ~ rs:", false],
      [true],
    ]);
  });

  it.each([
    ["readSettings", "read_settings"],
    ["setOpacity", "update_opacity"],
    ["setContentProtected", "update_content_protected"],
    ["setBlackholeStepsShow", "update_blackhole_steps_show"],
  ] as const)(
    "%s logs a failure and completes with no value",
    async (operation, cmd) => {
      const error = vi
        .spyOn(console, "error")
        .mockImplementation(() => undefined);
      fakeShell.fail(cmd, "Opacity must be between 0.0 and 1.0");
      const service = createSettingsService();
      const call = service[operation] as (value?: unknown) => Promise<unknown>;
      await expect(
        call(operation === "setOpacity" ? 2 : true),
      ).resolves.toBeUndefined();
      expect(error).toHaveBeenCalledWith("Opacity must be between 0.0 and 1.0");
    },
  );

  it("never lets an older opacity overwrite a newer one", async () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    const held = [deferred<boolean>(), deferred<boolean>()];
    let sent = 0;
    fakeShell.answer("update_opacity", () => held[sent++].promise);
    const service = createSettingsService();

    const first = service.setOpacity(0.9);
    await vi.waitFor(() =>
      expect(fakeShell.commands("update_opacity")).toHaveLength(1),
    );
    const waiting = [0.8, 0.7, 0.6].map((value) => service.setOpacity(value));
    await new Promise((resolve) => setTimeout(resolve, 10));
    // Only the first is in flight; the others wait and collapse into the newest.
    expect(fakeShell.commands("update_opacity").map((c) => c.args)).toEqual([
      { opacity: 0.9 },
    ]);

    held[0].resolve(true);
    await first;
    await vi.waitFor(() =>
      expect(fakeShell.commands("update_opacity")).toHaveLength(2),
    );
    held[1].resolve(true);
    await Promise.all(waiting);

    expect(fakeShell.commands("update_opacity").map((c) => c.args)).toEqual([
      { opacity: 0.9 },
      { opacity: 0.6 },
    ]);
  });

  it("sends writes of different fields one after another, in call order", async () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    const slow = deferred<boolean>();
    fakeShell.answer("update_content_protected", () => slow.promise);
    const service = createSettingsService();

    const protectedDone = service.setContentProtected(true);
    const opacityDone = service.setOpacity(0.5);
    await Promise.resolve();
    expect(fakeShell.commands().map((c) => c.cmd)).toEqual([
      "update_content_protected",
    ]);

    slow.resolve(true);
    await Promise.all([protectedDone, opacityDone]);
    expect(fakeShell.commands().map((c) => c.cmd)).toEqual([
      "update_content_protected",
      "update_opacity",
    ]);
  });
});

describe("SettingsService with answers of the wrong shape", () => {
  it.each<[string, unknown]>([
    ["null", null],
    [
      "an opacity that is no number",
      { opacity: "1", contentProtected: true, blackholeStepsShows: false },
    ],
    [
      "an opacity above 1",
      { opacity: 3, contentProtected: true, blackholeStepsShows: false },
    ],
    ["a missing flag", { opacity: 1, contentProtected: true }],
  ])(
    "readSettings logs %s and completes with no value",
    async (_case, answer) => {
      const error = vi
        .spyOn(console, "error")
        .mockImplementation(() => undefined);
      fakeShell.answer("read_settings", answer);
      await expect(
        createSettingsService().readSettings(),
      ).resolves.toBeUndefined();
      expect(String(error.mock.calls.at(-1)?.[0])).toContain(
        "The settings file sent an answer the app cannot read.",
      );
    },
  );

  it("an update answered with no flag counts as not applied", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.answer("update_content_protected", "true");
    await expect(
      createSettingsService().setContentProtected(true),
    ).resolves.toBeUndefined();
  });
});
