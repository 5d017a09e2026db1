import { existsSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

// Which folder of the page may import which: a folder imports only from lower floors,
// and the features of one floor do not import each other. The page's tests are not
// bound: a test may put together whatever it needs.

const uiRoot = path.dirname(fileURLToPath(import.meta.url));

const sharedHooks = ["hooks/signin", "hooks/api", "hooks/sessions"];
const featureHooks = ["live", "code", "setup", "history", "window"];
const sharedComponents = ["form", "layout", "answer"];
const featureComponents = [
  "signin",
  "setup",
  "live",
  "code",
  "history",
  "home",
  "window",
  "profile",
];

// Lowest floor first. Each entry of a floor is a folder (or a top-level module).
const floors = [
  ["shell"],
  ["config", "utils"],
  ["services"],
  ["stores"],
  ...sharedHooks.map((folder) => [folder]),
  featureHooks.map((name) => `hooks/${name}`),
  sharedComponents.map((name) => `components/${name}`),
  featureComponents.map((name) => `components/${name}`),
  ["routes"],
  ["router.ts", "main.tsx", "routeTree.gen.ts"],
];
const featureFloors = new Set([
  floors.findIndex((floor) => floor.includes("hooks/live")),
  floors.findIndex((floor) => floor.includes("components/live")),
]);

// Allowed edges inside one floor, and from a feature's components to another
// feature's hooks: the code panel shows the live session's answers, and the home
// page's start cards reuse the set-up pages' descriptions.
const allowed = {
  "hooks/code": ["hooks/live"],
  "components/code": ["hooks/live"],
};
const exceptions = {
  "components/home": { "components/setup": ["./texts.ts"] },
};

function zonesOf(folder, floorIndex) {
  const higher = floors.slice(floorIndex + 1).flat();
  const sameFloor = featureFloors.has(floorIndex)
    ? floors[floorIndex].filter((other) => other !== folder)
    : [];
  const [root, name] = folder.split("/");
  const otherFeatureHooks =
    root === "components" && featureComponents.includes(name)
      ? featureHooks
          .map((hook) => `hooks/${hook}`)
          .filter((hook) => hook !== `hooks/${name}`)
      : [];
  const forbidden = [...higher, ...sameFloor, ...otherFeatureHooks].filter(
    (from) => !(allowed[folder] ?? []).includes(from),
  );
  return forbidden.map((from) => ({
    target: folder,
    from,
    except: exceptions[folder]?.[from] ?? [],
    message: `${folder} may not import ${from}: imports point down, and features do not reach into each other.`,
  }));
}

export const boundaryZones = floors.flatMap((floor, index) =>
  floor.flatMap((folder) => zonesOf(folder, index)),
);

const candidates = ["", ".ts", ".tsx", "/index.ts", "/index.tsx"];

/** Resolves the page's own imports ("@/..." and relative ones) to files. */
export const pageResolver = {
  interfaceVersion: 3,
  name: "page-sources",
  resolve(modulePath, sourceFile) {
    let base;
    if (modulePath.startsWith("@/"))
      base = path.join(uiRoot, modulePath.slice(2));
    else if (modulePath.startsWith("."))
      base = path.resolve(path.dirname(sourceFile), modulePath);
    else return { found: false };
    for (const ending of candidates) {
      const file = base + ending;
      if (existsSync(file) && statSync(file).isFile())
        return { found: true, path: file };
    }
    return { found: false };
  },
};
