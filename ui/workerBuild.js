import { createRequire } from "node:module";

// The page's own workers have no document. A package that offers a build for workers
// (the "worker" export condition) gets it there, in place of its browser build: the
// markdown parser's entity decoder would otherwise decode through a DOM element.
const require = createRequire(import.meta.url);
const WORKER_BUILDS = ["decode-named-character-reference"];

/** Plugins for Vite's worker bundles (`worker.plugins`). */
export function workerPlugins() {
  return [
    {
      name: "tavik-worker-builds",
      enforce: "pre",
      resolveId(source) {
        // Node's resolution picks the package's plain build, the one for workers.
        return WORKER_BUILDS.includes(source) ? require.resolve(source) : null;
      },
    },
  ];
}
