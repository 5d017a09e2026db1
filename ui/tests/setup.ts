import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { MotionGlobalConfig } from "framer-motion";
import { afterEach, beforeEach, vi } from "vitest";
import { fakeShell } from "./support/fakeShell";

// Every test talks to the fake shell instead of the core.
vi.mock("@/shell", async () => (await import("./support/fakeShell")).fakeShellModule);

// Animations finish at once; tests look at where things end up.
MotionGlobalConfig.skipAnimations = true;

beforeEach(() => {
  fakeShell.reset();
  sessionStorage.clear();
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});
