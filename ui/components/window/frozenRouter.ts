import type { AnyRouter } from "@tanstack/react-router";

interface Readable {
  get(): unknown;
  subscribe(listener: () => void): { unsubscribe(): void };
}

function isReadable(value: unknown): value is Readable {
  return (
    !!value &&
    typeof (value as Readable).get === "function" &&
    typeof (value as Readable).subscribe === "function"
  );
}

function fixed(value: unknown): Readable {
  return { get: () => value, subscribe: () => ({ unsubscribe: () => {} }) };
}

/**
 * The router as it is now, frozen: the same router whose state stores never change
 * again. A leaving page rendered under it keeps showing what it showed (its route,
 * params and data) while the real router has already moved on.
 */
export function freezeRouter(router: AnyRouter): AnyRouter {
  const live = router.stores as unknown as Record<string, unknown>;
  const byRoute = new Map<string, Readable>();
  for (const [routeId, store] of live.byRoute as Map<string, Readable>) {
    byRoute.set(routeId, fixed(store.get()));
  }
  const stores: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(live)) {
    stores[key] = isReadable(value) ? fixed(value.get()) : value;
  }
  stores.byRoute = byRoute;
  stores.getMatchStore = (routeId: string) =>
    byRoute.get(routeId) ?? fixed(undefined);
  stores.setMatches = () => {};
  return Object.create(router, { stores: { value: stores } }) as AnyRouter;
}
