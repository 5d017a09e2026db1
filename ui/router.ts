import { createRouter, type RouterHistory } from "@tanstack/react-router";
import { RouteErrorView } from "./components/window/RouteErrorView";
import { routeTree } from "./routeTree.gen";

// The route tree and the error view: case-insensitive matching, loose trailing
// slashes, fuzzy not-found handling and no link preloading are the router's defaults.
// Every route fails into the error view, which keeps the window's title bar; it lives
// in the entry bundle, so it shows even when a page's own file cannot be loaded. Tests
// may pass a memory history.
export function createAppRouter(options: { history?: RouterHistory } = {}) {
  return createRouter({
    routeTree,
    defaultErrorComponent: RouteErrorView,
    ...options,
  });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }
}
