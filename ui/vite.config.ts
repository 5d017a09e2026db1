import { fileURLToPath } from "node:url";
import { configDefaults, defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { tanstackRouter } from "@tanstack/router-plugin/vite";
import { workerPlugins } from "./workerBuild.js";

const uiRoot = fileURLToPath(new URL(".", import.meta.url));

// The native build passes TAVIK_UI_OUT_DIR so that each build tree gets its own output.
export default defineConfig({
  plugins: [
    // Must come before the React plugin: it writes routeTree.gen.ts and splits every
    // route component into its own lazily loaded chunk.
    tanstackRouter({
      target: "react",
      routesDirectory: "./routes",
      generatedRouteTree: "./routeTree.gen.ts",
      autoCodeSplitting: true,
    }),
    react(),
    tailwindcss(),
  ],
  resolve: {
    alias: { "@": uiRoot },
  },
  worker: { plugins: workerPlugins },
  build: {
    outDir: process.env.TAVIK_UI_OUT_DIR ?? "../dist",
    emptyOutDir: true,
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./tests/setup.ts"],
    // Tests sit beside the code they test, the local fakes' tests beside the fakes;
    // the browser tests (e2e/*.test.ts) are Playwright's.
    include: ["**/*.test.{ts,tsx}"],
    exclude: [...configDefaults.exclude, "e2e/*.test.ts", "e2e/.dist*/**"],
    css: false,
  },
});
