import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useState } from "react";
import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  RouterProvider,
  type AnyRouter,
} from "@tanstack/react-router";
import { MotionGlobalConfig } from "framer-motion";
import {
  ContentTransition,
  HORIZONTAL_MOTION,
} from "@/components/window/ContentTransition";

let mounts = 0;

function Counter() {
  const [count, setCount] = useState(0);
  return (
    <div>
      <h2>Counter</h2>
      <button type="button" onClick={() => setCount((n) => n + 1)}>
        Count {count}
      </button>
    </div>
  );
}

function Mounted() {
  useState(() => ++mounts);
  return <Counter />;
}

function makeRouter(): AnyRouter {
  const root = createRootRoute({
    component: () => <ContentTransition motion={HORIZONTAL_MOTION} />,
  });
  const first = createRoute({
    getParentRoute: () => root,
    path: "/",
    component: Mounted,
  });
  const second = createRoute({
    getParentRoute: () => root,
    path: "/next",
    component: () => <h2>Next</h2>,
  });
  return createRouter({
    routeTree: root.addChildren([first, second]),
    history: createMemoryHistory({ initialEntries: ["/"] }),
  });
}

beforeEach(() => {
  mounts = 0;
  MotionGlobalConfig.skipAnimations = false;
});

afterEach(() => {
  MotionGlobalConfig.skipAnimations = true;
});

describe("ContentTransition", () => {
  it("keeps the leaving page itself, with its state, until it has left", async () => {
    const router = makeRouter();
    render(<RouterProvider router={router} />);
    const button = await screen.findByRole("button", { name: "Count 0" });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(button).toHaveTextContent("Count 2");

    act(() => router.history.push("/next"));

    // While leaving, the very same element is on screen, still counting 2, and it
    // takes no input; the next page waits for it to go.
    await waitFor(() => expect(button.closest("[inert]")).not.toBeNull());
    expect(button.isConnected).toBe(true);
    expect(button).toHaveTextContent("Count 2");
    expect(screen.queryByRole("heading", { name: "Next" })).toBeNull();
    expect(mounts).toBe(1);

    expect(
      await screen.findByRole("heading", { name: "Next" }),
    ).toBeInTheDocument();
    await waitFor(() => expect(button.isConnected).toBe(false));
  });
});
