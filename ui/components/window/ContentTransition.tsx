import { useEffect, useRef, useState } from "react";
import { Outlet, useRouter, useRouterState } from "@tanstack/react-router";
import {
  AnimatePresence,
  motion,
  useIsPresent,
  type TargetAndTransition,
} from "framer-motion";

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

/** Markup of the leaving page, taken before the router renders the next one. */
type Snapshots = Map<string, string>;
const MAX_SNAPSHOTS = 4;

function PageSlot({ path, snapshots }: { path: string; snapshots: Snapshots }) {
  const isPresent = useIsPresent();
  if (isPresent) return <Outlet />;
  // The router already shows the next page; the leaving copy is a still picture of the
  // old one, so it cannot be clicked and keeps no state.
  const html = snapshots.get(path) ?? "";
  return (
    <div
      inert
      className="contents"
      dangerouslySetInnerHTML={{ __html: html }}
    />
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
  const current = useRef<HTMLDivElement | null>(null);
  const [snapshots] = useState<Snapshots>(() => new Map());

  // The path whose page is on screen now, for naming its picture.
  const shown = useRef(pathname);
  useEffect(() => {
    shown.current = pathname;
  }, [pathname]);

  useEffect(
    () =>
      // Fires once the next matches are set and before React draws them.
      router.subscribe("onBeforeRouteMount", () => {
        snapshots.set(shown.current, current.current?.innerHTML ?? "");
        // Only the page that is leaving now needs its picture.
        while (snapshots.size > MAX_SNAPSHOTS) {
          snapshots.delete(snapshots.keys().next().value as string);
        }
      }),
    [router, snapshots],
  );

  return (
    <div className="relative min-h-0 flex-1 overflow-hidden">
      <AnimatePresence mode="wait" initial={false}>
        <motion.div
          key={pathname}
          ref={current}
          className="size-full"
          initial={pageMotion.initial}
          animate={{ opacity: 1, x: 0, y: 0 }}
          exit={pageMotion.exit}
          transition={{ duration: 0.2, ease: "easeOut" }}
        >
          <PageSlot path={pathname} snapshots={snapshots} />
        </motion.div>
      </AnimatePresence>
    </div>
  );
}
