import { createRouter, type RouterHistory } from "@tanstack/react-router";
import { routeTree } from "./routeTree.gen";

// The route tree and nothing else: case-insensitive matching, loose trailing slashes,
// fuzzy not-found handling and no link preloading are the router's defaults. Tests may
// pass a memory history.
export function createAppRouter(options: { history?: RouterHistory } = {}) {
  return createRouter({ routeTree, ...options });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }
}
