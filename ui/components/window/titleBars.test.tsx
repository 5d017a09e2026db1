import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { AppTitleBar } from "@/components/window/AppTitleBar";
import { AuthTitleBar } from "@/components/window/AuthTitleBar";
import { ContentProtectionControl } from "@/components/window/ContentProtectionControl";
import { OpacityControl } from "@/components/window/OpacityControl";
import { WindowBackground } from "@/components/window/WindowBackground";
import { INITIAL_SETTINGS, useSettingsStore } from "@/stores/settings.store";
import { fakeShell } from "@/tests/support/fakeShell";

beforeEach(() => {
  useSettingsStore.setState({ settings: INITIAL_SETTINGS });
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

const setSettings = (patch: Partial<typeof INITIAL_SETTINGS>) =>
  act(() =>
    useSettingsStore.setState({ settings: { ...INITIAL_SETTINGS, ...patch } }),
  );

describe("WindowBackground", () => {
  it.each([
    [1, "100%"],
    [0.4, "40%"],
    [0.57, "57%"],
    [0.1, "10%"],
  ])("opacity %d paints --opacity %s", (opacity, css) => {
    render(<WindowBackground />);
    setSettings({ opacity });
    expect(
      screen
        .getByTestId("window-background")
        .style.getPropertyValue("--opacity"),
    ).toBe(css);
  });
});

describe("OpacityControl", () => {
  it("shows the slider while hovered and applies each step at once", async () => {
    const { container } = render(<OpacityControl />);
    expect(screen.queryByText("Transparency")).toBeNull();
    fireEvent.mouseEnter(container.firstChild as Element);

    const slider = screen.getByRole("slider");
    expect(slider).toHaveAttribute("min", "10");
    expect(slider).toHaveAttribute("max", "100");
    expect(screen.getByTestId("opacity-value")).toHaveTextContent("100%");

    fireEvent.change(slider, { target: { value: "57" } });
    expect(screen.getByTestId("opacity-value")).toHaveTextContent(/^57%$/);
    expect(useSettingsStore.getState().settings.opacity).toBe(0.57);
    await waitFor(() =>
      expect(fakeShell.commands("update_opacity").map((c) => c.args)).toEqual([
        { opacity: 0.57 },
      ]),
    );

    fireEvent.mouseLeave(container.firstChild as Element);
    expect(screen.queryByText("Transparency")).toBeNull();
  });
});

describe("ContentProtectionControl", () => {
  it("asks before showing a protected window, and 'No' sends nothing", () => {
    const { container } = render(<ContentProtectionControl />);
    setSettings({ contentProtected: true });
    expect(screen.getByTestId("eye-slash")).toBeInTheDocument();

    fireEvent.mouseEnter(container.firstChild as Element);
    expect(screen.getByRole("tooltip")).toHaveTextContent(
      "Hide this window from screen-sharing apps.",
    );

    fireEvent.click(screen.getByRole("button", { pressed: true }));
    expect(screen.queryByRole("tooltip")).toBeNull();
    expect(screen.getByRole("dialog")).toHaveTextContent(
      "Do you really want to stop hiding the app?",
    );

    fireEvent.click(screen.getByRole("button", { name: "No" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(fakeShell.calls).toEqual([]);
  });

  it.each([
    [true, "eye-slash"],
    [false, "eye"],
  ])(
    "'Yes' sends the change; the core answering %s shows %s",
    async (answer, icon) => {
      fakeShell.answer("update_content_protected", answer);
      render(<ContentProtectionControl />);
      fireEvent.click(screen.getByRole("button"));
      expect(screen.getByRole("dialog")).toHaveTextContent(
        "Do you really want to hide the app from sharing?",
      );
      fireEvent.click(screen.getByRole("button", { name: "Yes" }));
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      expect(fakeShell.commands("update_content_protected")[0].args).toEqual({
        protected: true,
      });
      expect(screen.getByTestId(icon)).toBeInTheDocument();
    },
  );
});

describe("title bars", () => {
  it("the auth close button closes main first, then itself", async () => {
    fakeShell.windowLabel = "auth";
    render(<AuthTitleBar />);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await waitFor(() =>
      expect(fakeShell.commands("plugin:window|close")).toHaveLength(2),
    );
    expect(
      fakeShell.commands("plugin:window|close").map((c) => c.args),
    ).toEqual([{ label: "main" }, { label: "auth" }]);
  });

  it("the auth window still closes when there is no main window", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    fakeShell.windowLabel = "auth";
    fakeShell.windows.delete("main");
    render(<AuthTitleBar />);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await waitFor(() =>
      expect(fakeShell.commands("plugin:window|close")).toHaveLength(2),
    );
    expect(fakeShell.commands("plugin:window|close")[1].args).toEqual({
      label: "auth",
    });
    expect(error).toHaveBeenCalledWith(
      "Failed to close window main:",
      "Window not found",
    );
  });

  it.each([
    ["Minimize", ["plugin:window|is_minimizable", "plugin:window|minimize"]],
    ["Maximize", ["plugin:window|toggle_maximize"]],
    ["Close", ["plugin:window|close"]],
  ])("the main %s button", async (name, commands) => {
    render(<AppTitleBar />);
    fireEvent.click(screen.getByRole("button", { name }));
    await waitFor(() =>
      expect(fakeShell.calls.map((c) => c.cmd)).toEqual(commands),
    );
    expect(
      fakeShell.calls.every(
        (c) => (c.args as { label: string }).label === "main",
      ),
    ).toBe(true);
  });

  it("the main title bar goes back in the web view's history and marks drag regions", () => {
    const back = vi
      .spyOn(window.history, "back")
      .mockImplementation(() => undefined);
    const { container } = render(<AppTitleBar />);
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(back).toHaveBeenCalledTimes(1);
    const title = screen.getByText("Tavik Ai");
    expect(title).toHaveAttribute("data-tavik-drag-region");
    expect(container.querySelectorAll("[data-tavik-drag-region]")).toHaveLength(
      5,
    );
  });
});
