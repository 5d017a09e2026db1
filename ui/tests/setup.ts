import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { MotionGlobalConfig } from "framer-motion";
import { afterEach, beforeEach, vi } from "vitest";
import { fakeShell } from "./support/fakeShell";

// Every test talks to the fake shell instead of the core.
vi.mock(
  "@/shell",
  async () => (await import("./support/fakeShell")).fakeShellModule,
);

// No worker runs here: answers are parsed on the test's own thread, at once.
vi.mock("@/components/answer/answerParser", async (importOriginal) => ({
  ...(await importOriginal<
    typeof import("@/components/answer/answerParser")
  >()),
  startWorkerRunner: (await import("@/components/answer/inProcessRunner"))
    .startInProcessRunner,
}));

// Route files load lazily and are transformed on first use, which takes a moment on a
// busy machine.
configure({ asyncUtilTimeout: 5000 });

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
