import {
  expect as baseExpect,
  test as base,
  type Page,
} from "@playwright/test";
import {
  aiSessionControl,
  receivedAiSessionRequests,
  resetAiSessions,
  type AiRole,
} from "./fakes/aiSessions";
import { startAllFakes, type RunningFakes } from "./fakes/start";
import { openWindow } from "./support/fakeCore";

// Shared by the set-up, history and home browser tests: the fake services run in the
// test worker itself, so their session hooks are called directly.

// Pages load their chunks on first visit, which takes a while on a busy machine.
export const expect = baseExpect.configure({ timeout: 15_000 });

export const test = base.extend<
  { sessions: (role: AiRole) => SessionsFake },
  { fakes: RunningFakes }
>({
  fakes: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, provide) => {
      const fakes = await startAllFakes();
      await provide(fakes);
      await fakes.close();
    },
    { scope: "worker" },
  ],
  sessions: async ({ fakes }, provide) => {
    resetAiSessions();
    await provide((role) => sessionsFake(fakes, role));
  },
});

export interface SessionsFake {
  control(action: string, body?: Record<string, unknown>): unknown;
  received(): ReturnType<typeof receivedAiSessionRequests>;
}

function sessionsFake(fakes: RunningFakes, role: AiRole): SessionsFake {
  const url = role === "interview" ? fakes.interview.url : fakes.help.url;
  const port = Number(new URL(url).port);
  return {
    control: (action, body) => aiSessionControl(role, port, action, body),
    received: () => receivedAiSessionRequests(role, port),
  };
}

export interface SignedInOptions {
  /** The seeded user's e-mail; the first user by default. */
  email?: string;
  /** How the yes/no dialog answers; it records each question in window.__asked. */
  dialogAnswer?: boolean;
}

/** Opens `path` in the main window of a user who signed in earlier. */
export async function openSignedIn(
  page: Page,
  fakes: RunningFakes,
  path: string,
  options: SignedInOptions = {},
) {
  const user = options.email
    ? fakes.info.users.find((candidate) => candidate.email === options.email)
    : fakes.info.users[0];
  if (!user) throw new Error(`no seeded user ${options.email}`);
  const tokens = fakes.identity.issueTokens(user.email);
  const session = {
    ...tokens,
    username: user.email,
    userId: user.userId,
    workspaceId: user.workspaces[0]?.id,
  };
  const pageSettings = { ...fakes.info.env };
  delete pageSettings.TAVIK_TEST_TLS_CERT;
  if (options.dialogAnswer !== undefined) {
    await answerDialogsWith(page, options.dialogAnswer);
  }
  await openWindow(page, path, {
    windowLabel: "main",
    session: { userSession: session },
    pageSettings,
  });
  return user;
}

/**
 * Runs before the fake core is installed: wraps its invoke as it is assigned, so the
 * shell's yes/no dialog answers `answer` and every question is kept.
 */
function answerDialogs(answer: boolean) {
  const asked: unknown[] = [];
  let internals: { invoke(cmd: string, args: unknown): Promise<unknown> };
  Object.defineProperty(window, "__asked", { value: asked });
  Object.defineProperty(window, "__TAVIK_INTERNALS__", {
    configurable: true,
    get: () => internals,
    set(value: typeof internals) {
      const invoke = value.invoke.bind(value);
      value.invoke = (cmd, args) => {
        if (cmd !== "plugin:dialog|ask") return invoke(cmd, args);
        asked.push(args);
        return Promise.resolve(answer);
      };
      internals = value;
    },
  });
}

/** Makes the yes/no dialog of the page opened next answer `answer`. */
export async function answerDialogsWith(page: Page, answer: boolean) {
  await page.addInitScript(answerDialogs, answer);
}

export async function askedDialogs(page: Page): Promise<unknown[]> {
  return page.evaluate(
    () => (window as unknown as { __asked: unknown[] }).__asked,
  );
}
