import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { DriverPrompt, SKIP_KEY } from "@/components/window/DriverPrompt";
import { FeatureCarousel } from "@/components/window/FeatureCarousel";
import { INITIAL_SETTINGS, useSettingsStore } from "@/stores/settings.store";
import { fakeShell } from "@/tests/support/fakeShell";

beforeEach(() => {
  useSettingsStore.setState({ settings: INITIAL_SETTINGS });
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

describe("FeatureCarousel", () => {
  it("advances every 5 s and is back at the first slide after 15 s", async () => {
    vi.useFakeTimers();
    const setInterval = vi.spyOn(globalThis, "setInterval");
    const clearInterval = vi.spyOn(globalThis, "clearInterval");
    const { unmount } = render(<FeatureCarousel />);
    const titles = [
      "Voice Recognition Technology",
      "AI-Powered Responses",
      "Smart Documentation",
      "Voice Recognition Technology",
    ];
    expect(screen.getByRole("img")).toHaveAttribute("alt", titles[0]);
    for (const title of titles.slice(1)) {
      await act(() => vi.advanceTimersByTimeAsync(5000));
      expect(screen.getByRole("heading")).toHaveTextContent(title);
      expect(screen.getByRole("img")).toHaveAttribute("alt", title);
    }
    const slideTimer = setInterval.mock.results.find(
      (_, i) => setInterval.mock.calls[i][1] === 5000,
    )?.value;
    expect(slideTimer).toBeDefined();
    unmount();
    expect(clearInterval).toHaveBeenCalledWith(slideTimer);
  });
});

describe("DriverPrompt", () => {
  it("asks about the driver once on every platform and shows nothing off macOS", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    render(<DriverPrompt />);
    await waitFor(() =>
      expect(console.log).toHaveBeenCalledWith(
        "blackhole installed",
        undefined,
      ),
    );
    expect(fakeShell.commands("blackhole_installed")).toHaveLength(1);
    expect(error).toHaveBeenCalledWith("Command blackhole_installed not found");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(console.log).toHaveBeenCalledWith(true, false, false);
  });

  it.each([
    ["the flag is off", { blackholeStepsShows: false }, false],
    ["skipped in this window", {}, true],
  ])("stays hidden on macOS when %s", async (_, patch, skipped) => {
    fakeShell.platform = "macos";
    if (skipped) sessionStorage.setItem(SKIP_KEY, "true");
    useSettingsStore.setState({ settings: { ...INITIAL_SETTINGS, ...patch } });
    render(<DriverPrompt />);
    await waitFor(() =>
      expect(fakeShell.commands("blackhole_installed")).toHaveLength(1),
    );
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("on macOS: installs, then shows the driver as installed", async () => {
    fakeShell.platform = "macos";
    let installed = false;
    fakeShell.answer("blackhole_installed", () => installed);
    fakeShell.answer("install_blackhole", () => {
      installed = true;
      return null;
    });
    render(<DriverPrompt />);
    const install = await screen.findByRole("button", {
      name: "Install Blackhole",
    });
    expect(screen.getByText(/Create Multi-Output Device/)).toBeInTheDocument();
    fireEvent.click(install);
    expect(await screen.findByText("Blackhole Installed")).toBeInTheDocument();
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
      "blackhole_installed",
      "install_blackhole",
      "blackhole_installed",
    ]);
  });

  it("'Skip this time' hides it for this window's session storage", async () => {
    fakeShell.platform = "macos";
    fakeShell.answer("blackhole_installed", false);
    render(<DriverPrompt />);
    fireEvent.click(
      await screen.findByRole("button", { name: "Skip this time" }),
    );
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(sessionStorage.getItem(SKIP_KEY)).toBe("true");
  });

  it("'Don't show again' stores the flag, then reads the settings again", async () => {
    fakeShell.platform = "macos";
    fakeShell.answer("blackhole_installed", false);
    fakeShell.answer("read_settings", {
      opacity: 1,
      contentProtected: false,
      blackholeStepsShows: false,
    });
    render(<DriverPrompt />);
    fireEvent.click(
      await screen.findByRole("button", { name: "Don't show again" }),
    );
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() =>
      expect(fakeShell.commands("read_settings")).toHaveLength(1),
    );
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual([
      "blackhole_installed",
      "update_blackhole_steps_show",
      "read_settings",
      "update_content_protected",
    ]);
    expect(fakeShell.commands("update_blackhole_steps_show")[0].args).toEqual({
      show: false,
    });
  });
});
