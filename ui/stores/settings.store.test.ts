import { beforeEach, describe, expect, it, vi } from "vitest";
import { INITIAL_SETTINGS, useSettingsStore } from "@/stores/settings.store";
import { fakeShell } from "@/tests/support/fakeShell";

const store = () => useSettingsStore.getState();

beforeEach(() => {
  useSettingsStore.setState({ settings: INITIAL_SETTINGS });
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

describe("useSettingsStore", () => {
  it("starts opaque, unprotected and with the driver prompt allowed", () => {
    expect(store().settings).toEqual({
      opacity: 1,
      contentProtected: false,
      blackholeStepsShows: true,
    });
  });

  it("init re-applies the stored protection, then takes the stored record", async () => {
    const record = {
      opacity: 0.6,
      contentProtected: true,
      blackholeStepsShows: false,
    };
    fakeShell.answer("read_settings", record);
    let seenWhileApplying: unknown;
    fakeShell.answer("update_content_protected", () => {
      seenWhileApplying = store().settings;
      return true;
    });

    await store().init();

    expect(fakeShell.calls).toEqual([
      { cmd: "read_settings", args: {} },
      { cmd: "update_content_protected", args: { protected: true } },
    ]);
    expect(seenWhileApplying).toEqual(INITIAL_SETTINGS);
    expect(store().settings).toEqual(record);
    expect(console.log).toHaveBeenCalledWith("settings", record);
  });

  it.each([
    ["refuses", () => false],
    [
      "fails",
      () => {
        throw "Window not found";
      },
    ],
  ])(
    "init shows the window unprotected when it %s protection, and writes nothing",
    async (_, answer) => {
      vi.spyOn(console, "error").mockImplementation(() => undefined);
      const record = {
        opacity: 0.6,
        contentProtected: true,
        blackholeStepsShows: false,
      };
      fakeShell.answer("read_settings", record);
      fakeShell.answer("update_content_protected", answer);

      await store().init();

      expect(store().settings).toEqual({ ...record, contentProtected: false });
      expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
        "read_settings",
        "update_content_protected",
      ]);
    },
  );

  it("init keeps the initial values and applies nothing when the read fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.fail("read_settings", "Settings file does not exist");
    await store().init();
    expect(fakeShell.commands("update_content_protected")).toHaveLength(0);
    expect(store().settings).toEqual(INITIAL_SETTINGS);
  });

  it("setOpacity shows the value at once, even when the write fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.fail("update_opacity", "Opacity must be between 0.0 and 1.0");
    store().setOpacity(0.57);
    expect(store().settings.opacity).toBe(0.57);
    await vi.waitFor(() => expect(console.error).toHaveBeenCalled());
    expect(store().settings.opacity).toBe(0.57);
  });

  it.each([
    ["answers true", () => true, true],
    ["answers false", () => false, false],
    [
      "fails",
      () => {
        throw "Window not found";
      },
      false,
    ],
  ])("toggleContentProtected when the core %s", async (_, answer, changed) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.answer("update_content_protected", answer);
    await store().toggleContentProtected();
    expect(fakeShell.commands("update_content_protected")[0].args).toEqual({
      protected: true,
    });
    expect(store().settings.contentProtected).toBe(changed);
  });

  it.each([
    ["succeeds", () => true],
    [
      "fails",
      () => {
        throw "disk full";
      },
    ],
  ])(
    "setBlackholeStepsShow sets the flag once the write %s",
    async (_, answer) => {
      vi.spyOn(console, "error").mockImplementation(() => undefined);
      fakeShell.answer("update_blackhole_steps_show", answer);
      const done = store().setBlackholeStepsShow(false);
      expect(store().settings.blackholeStepsShows).toBe(true);
      await done;
      expect(store().settings.blackholeStepsShows).toBe(false);
    },
  );
});
