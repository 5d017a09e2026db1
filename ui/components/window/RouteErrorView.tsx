import {
  rootRouteId,
  useMatch,
  useNavigate,
  useRouterState,
  type ErrorComponentProps,
} from "@tanstack/react-router";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { Layout } from "@/components/layout/Layout";
import { AppTitleBar } from "./AppTitleBar";
import { AuthTitleBar } from "./AuthTitleBar";
import { WindowBackground } from "./WindowBackground";

export const PAGE_FAILED = "This page could not be shown.";

/** Addresses under /auth belong to the sign-in window; matching ignores case. */
function isAuthPath(pathname: string): boolean {
  return /^\/auth(\/|$)/i.test(pathname);
}

function WayBack({ auth, reset }: { auth: boolean; reset: () => void }) {
  const navigate = useNavigate();
  async function goBack() {
    await navigate({ to: auth ? "/auth/step1" : "/" });
    // Leaving for the same address keeps the failed match: show it again either way.
    reset();
  }
  return (
    <button
      type="button"
      className="btn btn-sm border-none bg-purple-600 text-white hover:bg-purple-500"
      onClick={() => void goBack()}
    >
      {auth ? "Back to the start" : "Back to home"}
    </button>
  );
}

/**
 * What a route shows when it fails to render or to load, in place of the failed part
 * only. A failed page sits inside its window's layout, under the title bar; a failed
 * layout, or the root, brings the window's own title bar along, so the borderless
 * window can still be moved and closed.
 */
export function RouteErrorView({ reset }: ErrorComponentProps) {
  const routeId = useMatch({ strict: false, select: (match) => match.routeId });
  const auth = useRouterState({
    select: (state) => isAuthPath(state.location.pathname),
  });
  // The deepest match is the page; any other failed match is a layout or the root.
  const isPage = useRouterState({
    select: (state) => state.matches.at(-1)?.routeId === routeId,
  });

  const view = (
    <Layout className="flex size-full min-h-0 flex-1 flex-col items-center justify-center gap-4 p-4">
      <ErrorAlert error={PAGE_FAILED} />
      <WayBack auth={auth} reset={reset} />
    </Layout>
  );
  if (isPage) return view;
  const framed = (
    <>
      {auth ? <AuthTitleBar /> : <AppTitleBar />}
      {view}
    </>
  );
  return routeId === rootRouteId ? (
    <WindowBackground className="flex flex-col">{framed}</WindowBackground>
  ) : (
    framed
  );
}
