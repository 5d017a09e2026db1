import { vi } from "vitest";

// A stand-in for the shell module in unit tests. Every call that would reach the core
// (commands, store operations, window operations) is recorded in `calls` and answered
// by `handlers`, so tests can set answers and assert on what was sent.

export interface ShellCall {
  cmd: string;
  args: unknown;
}

type Handler = (args: Record<string, unknown>) => unknown;

const defaultHandlers = (): Map<string, Handler> =>
  new Map<string, Handler>([
    [
      "read_settings",
      () => ({
        opacity: 1,
        contentProtected: true,
        blackholeStepsShows: false,
      }),
    ],
    ["update_opacity", () => true],
    ["update_content_protected", () => true],
    ["update_blackhole_steps_show", () => true],
    ["go_to_main", () => null],
    ["go_to_auth", () => null],
    ["plugin:window|close", () => null],
    ["plugin:window|minimize", () => null],
    ["plugin:window|toggle_maximize", () => null],
    ["plugin:window|is_minimizable", () => true],
  ]);

export const fakeShell = {
  calls: [] as ShellCall[],
  handlers: defaultHandlers(),
  windowLabel: "main",
  /** Labels of windows that exist; closing another label fails like the shell. */
  windows: new Set(["main", "auth"]),
  platform: "linux",
  settings: {} as Record<string, string>,
  stores: new Map<string, Map<string, unknown>>(),
  /** Makes loadStore fail with this error when set. */
  loadStoreError: undefined as unknown,

  reset() {
    this.calls = [];
    this.handlers = defaultHandlers();
    this.windowLabel = "main";
    this.windows = new Set(["main", "auth"]);
    this.platform = "linux";
    this.settings = {};
    this.stores = new Map();
    this.loadStoreError = undefined;
  },

  /** Answers `cmd` with `answer` (a value, or a function of the arguments). */
  answer(cmd: string, answer: unknown) {
    this.handlers.set(
      cmd,
      typeof answer === "function" ? (answer as Handler) : () => answer,
    );
  },

  /** Makes `cmd` reject with `error`. */
  fail(cmd: string, error: unknown) {
    this.handlers.set(cmd, () => {
      throw error;
    });
  },

  commands(cmd?: string): ShellCall[] {
    return cmd ? this.calls.filter((call) => call.cmd === cmd) : this.calls;
  },
};

async function invoke<T>(cmd: string, args?: unknown): Promise<T> {
  fakeShell.calls.push({ cmd, args });
  const handler = fakeShell.handlers.get(cmd);
  if (!handler) throw `Command ${cmd} not found`;
  return (await handler((args ?? {}) as Record<string, unknown>)) as T;
}

function windowHandle(label: string) {
  const op = async (name: string) => {
    if (!fakeShell.windows.has(label)) {
      fakeShell.calls.push({ cmd: `plugin:window|${name}`, args: { label } });
      throw "Window not found";
    }
    return invoke(`plugin:window|${name}`, { label });
  };
  return {
    label,
    close: () => op("close") as Promise<void>,
    minimize: () => op("minimize") as Promise<void>,
    toggleMaximize: () => op("toggle_maximize") as Promise<void>,
    isMinimizable: () => op("is_minimizable") as Promise<boolean>,
  };
}

class FakeStore {
  constructor(private readonly name: string) {}
  private data(): Map<string, unknown> {
    let data = fakeShell.stores.get(this.name);
    if (!data) fakeShell.stores.set(this.name, (data = new Map()));
    return data;
  }
  async get<T>(key: string): Promise<T | undefined> {
    fakeShell.calls.push({ cmd: "plugin:store|get", args: { key } });
    return this.data().get(key) as T | undefined;
  }
  async set(key: string, value: unknown): Promise<void> {
    fakeShell.calls.push({ cmd: "plugin:store|set", args: { key, value } });
    this.data().set(key, structuredClone(value));
  }
  async delete(key: string): Promise<boolean> {
    fakeShell.calls.push({ cmd: "plugin:store|delete", args: { key } });
    return this.data().delete(key);
  }
  async save(): Promise<void> {
    fakeShell.calls.push({ cmd: "plugin:store|save", args: {} });
  }
}

class FakeChannel<T> {
  onmessage: (message: T) => void;
  closed = false;
  constructor(onmessage?: (message: T) => void) {
    this.onmessage = onmessage ?? (() => undefined);
  }
  close() {
    this.closed = true;
  }
  toJSON() {
    return { __tavikChannel: 0 };
  }
}

export const fakeShellModule = {
  invoke: vi.fn(invoke),
  Channel: FakeChannel,
  loadStore: vi.fn(async (name: string) => {
    fakeShell.calls.push({ cmd: "plugin:store|load", args: { path: name } });
    if (fakeShell.loadStoreError !== undefined) throw fakeShell.loadStoreError;
    return new FakeStore(name);
  }),
  ask: vi.fn(async () => true),
  openUrl: vi.fn(async () => undefined),
  getCurrentWindow: vi.fn(() => windowHandle(fakeShell.windowLabel)),
  getWindow: vi.fn((label: string) => windowHandle(label)),
  platform: vi.fn(() => fakeShell.platform),
  pageSettings: vi.fn(() => fakeShell.settings),
};
