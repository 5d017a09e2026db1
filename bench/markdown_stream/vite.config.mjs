import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

// Builds page/ against the page's own sources (ui/) and its installed packages.
const here = fileURLToPath(new URL(".", import.meta.url));
const uiRoot = fileURLToPath(new URL("../../ui/", import.meta.url));
const require = createRequire(`${uiRoot}package.json`);
const { defineConfig } = await import(require.resolve("vite"));
const react = (await import(require.resolve("@vitejs/plugin-react"))).default;
const { workerPlugins } = await import(`${uiRoot}workerBuild.js`);

export default defineConfig({
  root: `${here}page`,
  logLevel: "warn",
  plugins: [react()],
  resolve: {
    alias: [
      { find: /^@\//, replacement: uiRoot },
      {
        find: /^(react|react-dom|scheduler)(\/.*)?$/,
        replacement: `${uiRoot}node_modules/$1$2`,
      },
    ],
  },
  worker: { plugins: workerPlugins },
  build: { emptyOutDir: true, chunkSizeWarningLimit: 5000 },
});
