import { availableParallelism } from "node:os";
import { defineConfig } from "@playwright/test";

// Browser tests of the production build, served on the loopback address, in Debian's
// Chromium. The pages run the real shell module over a fake core (e2e/support).
const port = Number(process.env.TAVIK_E2E_PORT ?? 4179);
// Separate build and result folders let several runs share one checkout.
const dist = process.env.TAVIK_E2E_DIST ?? "e2e/.dist";
const results = process.env.TAVIK_E2E_RESULTS ?? "./test-results";

export default defineConfig({
  testDir: "./e2e",
  // The local fakes' own tests run in vitest.
  testIgnore: "fakes/**",
  outputDir: results,
  fullyParallel: true,
  // One browser per core the run may use (taskset and CI limits included), at most four.
  workers: Math.min(4, availableParallelism()),
  retries: 0,
  reporter: [["list"]],
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    viewport: { width: 1200, height: 750 },
    headless: true,
    launchOptions: {
      executablePath: process.env.TAVIK_CHROMIUM ?? "/usr/bin/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
  },
  webServer: {
    command: `npx vite preview --outDir ${dist} --host 127.0.0.1 --port ${port} --strictPort`,
    url: `http://127.0.0.1:${port}/`,
    reuseExistingServer: false,
    timeout: 60_000,
  },
});
