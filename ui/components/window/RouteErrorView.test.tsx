import { beforeEach, describe, expect, it, vi } from "vitest";
import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { PAGE_FAILED } from "@/components/window/RouteErrorView";
import { SessionService } from "@/services/session.service";
import { fakeShell } from "@/tests/support/fakeShell";
import { renderApp } from "@/tests/support/renderApp";

// Parts that fail to render on demand: a page's part, the main layout's side rail
// and the sign-in layout's carousel.
const failing = vi.hoisted(() => ({ parts: new Set<string>() }));
function failWhenAsked(name: string) {
  if (failing.parts.has(name)) throw new Error(`${name} cannot render`);
}
vi.mock("@/components/profile/UserCard", () => ({
  UserCard: () => {
    failWhenAsked("UserCard");
    return <p>User card</p>;
  },
}));
vi.mock("@/components/window/SideNavigation", () => ({
  SideNavigation: () => {
    failWhenAsked("SideNavigation");
    return <nav aria-label="Main navigation" />;
  },
}));
vi.mock("@/components/window/FeatureCarousel", () => ({
  FeatureCarousel: () => {
    failWhenAsked("FeatureCarousel");
    return <p>Carousel</p>;
  },
}));

const FIRST_VISIT = { timeout: 20_000 };

const open = renderApp;

beforeEach(async () => {
  failing.parts.clear();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  await SessionService.open();
});

describe("a route that fails to render", { timeout: 30_000 }, () => {
  it.each([
    ["a page", "UserCard", "/profile", "Back to home", "/"],
    ["the main layout", "SideNavigation", "/sessions", "Back to home", "/"],
    [
      "the sign-in layout",
      "FeatureCarousel",
      "/auth/step2",
      "Back to the start",
      "/auth/step1",
    ],
  ])(
    "%s shows the error view under the window's title bar, with a way back",
    async (_case, part, path, wayBack, target) => {
      failing.parts.add(part);
      const router = await open(path);
      expect(
        await screen.findByRole("alert", {}, FIRST_VISIT),
      ).toHaveTextContent(PAGE_FAILED);
      expect(screen.queryByText("Something went wrong!")).toBeNull();
      // The window can still be closed from its own title bar.
      expect(screen.getAllByRole("button", { name: "Close" })).toHaveLength(1);
      if (target === "/") expect(screen.getByText("Tavik Ai")).toBeVisible();

      failing.parts.clear();
      await userEvent.click(screen.getByRole("button", { name: wayBack }));
      await vi.waitFor(() =>
        expect(router.state.location.pathname).toBe(target),
      );
      // The page there shows; its own requests may fail, without a page setting.
      await vi.waitFor(
        () => expect(screen.queryByText(PAGE_FAILED)).toBeNull(),
        { timeout: 10_000 },
      );
    },
  );

  it("keeps the rest of the main window working around a failed page", async () => {
    failing.parts.add("UserCard");
    await open("/profile");
    await screen.findByRole("alert", {}, FIRST_VISIT);
    const rail = screen.getByRole("navigation", { name: "Main navigation" });
    expect(rail).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Minimize" }));
    expect(fakeShell.commands("plugin:window|minimize")).toHaveLength(1);
    expect(within(document.body).getAllByRole("alert")).toHaveLength(1);
  });
});
