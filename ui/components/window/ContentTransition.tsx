import { useEffect, useRef, useState } from "react";
import {
  Outlet,
  RouterContextProvider,
  useRouter,
  useRouterState,
  type AnyRouter,
} from "@tanstack/react-router";
import {
  AnimatePresence,
  motion,
  useIsPresent,
  type TargetAndTransition,
} from "framer-motion";
import { freezeRouter } from "./frozenRouter";

export interface PageMotion {
  initial: TargetAndTransition;
  exit: TargetAndTransition;
}

/** Auth pages come up from below and leave upwards. */
export const VERTICAL_MOTION: PageMotion = {
  initial: { opacity: 0, y: 500 },
  exit: { opacity: 0, y: -500 },
};

/** Main-window pages come in from the right and leave to the left. */
export const HORIZONTAL_MOTION: PageMotion = {
  initial: { opacity: 0, x: 100 },
  exit: { opacity: 0, x: -100 },
};

/** The router as each recent page last saw it, by path. */
type FrozenRouters = Map<string, AnyRouter>;
const MAX_FROZEN = 4;

function PageSlot({ path, frozen }: { path: string; frozen: FrozenRouters }) {
  const isPresent = useIsPresent();
  const router = useRouter();
  // The same element tree in both states, so the leaving page keeps its component
  // state; only the router it reads from stops changing, and it takes no input.
  const source = isPresent ? router : (frozen.get(path) ?? router);
  return (
    <div className="contents" inert={!isPresent}>
      <RouterContextProvider router={source}>
        <Outlet />
      </RouterContextProvider>
    </div>
  );
}

/**
 * The area under a title bar: the current page, replaced on each change of the address
 * path. The old page leaves first, then the new one enters; the first page after mount
 * appears without animation.
 */
export function ContentTransition({
  motion: pageMotion,
}: {
  motion: PageMotion;
}) {
  const router = useRouter();
  // Keyed by the path of the page on screen, not by the address: the address changes as
  // soon as navigation starts, while the page changes only once it has loaded.
  const pathname = useRouterState({
    select: (state) => state.matches[state.matches.length - 1]?.pathname ?? "",
  });
  const [frozen] = useState<FrozenRouters>(() => new Map());

  // The path whose page is on screen now.
  const shown = useRef(pathname);
  useEffect(() => {
    shown.current = pathname;
  }, [pathname]);

  useEffect(
    () =>
      // Fires before a navigation changes any router state: the page on screen is
      // frozen as it is, in case this navigation makes it leave.
      router.subscribe("onBeforeLoad", () => {
        frozen.delete(shown.current);
        frozen.set(shown.current, freezeRouter(router));
        while (frozen.size > MAX_FROZEN) {
          frozen.delete(frozen.keys().next().value as string);
        }
      }),
    [router, frozen],
  );

  return (
    <div className="relative min-h-0 flex-1 overflow-hidden">
      <AnimatePresence mode="wait" initial={false}>
        <motion.div
          key={pathname}
          className="size-full"
          initial={pageMotion.initial}
          animate={{ opacity: 1, x: 0, y: 0 }}
          exit={pageMotion.exit}
          transition={{ duration: 0.2, ease: "easeOut" }}
        >
          <PageSlot path={pathname} frozen={frozen} />
        </motion.div>
      </AnimatePresence>
    </div>
  );
}
