// The page's only door to the native core. Everything in the page goes through this
// module, so tests can replace it. It wraps the bootstrap that the shell injects at
// document start (window.__TAVIK_INTERNALS__), and is written only against that object.
//
//   invoke<T>(cmd, args?)           -> Promise<T>, rejects with the error text
//   new Channel<T>(onmessage?)      push channel passed as a command argument
//   loadStore(name)                 -> Promise<Store> (get/set/delete/save)
//   ask(message, options?)          -> Promise<boolean> (yes/no dialog)
//   openUrl(url)                    -> Promise<void>
//   getCurrentWindow() / getWindow(label): close, minimize, toggleMaximize, isMinimizable
//   platform()                      -> "linux" | "windows" | "macos" | ...
//   pageSettings()                  -> the service settings handed to the page by the core

type InvokeArgs = Record<string, unknown> | Uint8Array;

export interface TavikInternals {
  windowLabel: string;
  webviewLabel: string;
  platform: string;
  settings: Record<string, string>;
  invoke(cmd: string, args: InvokeArgs): Promise<unknown>;
  registerChannel(onmessage: (message: unknown) => void): number;
  unregisterChannel(id: number): void;
}

declare global {
  interface Window {
    __TAVIK_INTERNALS__?: TavikInternals;
  }
}

const MISSING = "The native core is not available in this page";

function internals(): TavikInternals {
  const found = window.__TAVIK_INTERNALS__;
  if (!found) throw MISSING;
  return found;
}

/** Sends a command to the core; rejects with the core's error text. */
export async function invoke<T = unknown>(
  cmd: string,
  args: InvokeArgs = {},
): Promise<T> {
  return (await internals().invoke(cmd, args)) as T;
}

/** A push channel: pass it as a command argument; the core's messages arrive in order. */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage?: (message: T) => void) {
    this.onmessage = onmessage ?? (() => undefined);
    this.id = internals().registerChannel((message) =>
      this.onmessage(message as T),
    );
  }

  /** Stops delivery to this page; messages the core still sends are dropped. */
  close(): void {
    internals().unregisterChannel(this.id);
  }

  toJSON(): { __tavikChannel: number } {
    return { __tavikChannel: this.id };
  }
}

/** One file of the core's key-value store. */
class Store {
  constructor(private readonly rid: number) {}

  async get<T>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke<[T, boolean]>("plugin:store|get", {
      rid: this.rid,
      key,
    });
    return exists ? value : undefined;
  }
  async set(key: string, value: unknown): Promise<void> {
    await invoke("plugin:store|set", { rid: this.rid, key, value });
  }
  delete(key: string): Promise<boolean> {
    return invoke<boolean>("plugin:store|delete", { rid: this.rid, key });
  }
  async save(): Promise<void> {
    await invoke("plugin:store|save", { rid: this.rid });
  }
}

/** Opens (or returns the already open) store file `name`. */
export async function loadStore(name: string): Promise<Store> {
  const rid = await invoke<number>("plugin:store|load", { path: name });
  return new Store(rid);
}

interface AskOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
  cancelLabel?: string;
}

/** A native yes/no dialog; true when the user says yes. */
export function ask(
  message: string,
  options: AskOptions = {},
): Promise<boolean> {
  return invoke<boolean>("plugin:dialog|ask", { message, ...options });
}

/** Hands `url` to the system's default handler. */
export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}

/** A window of the application, by label. */
class ShellWindow {
  constructor(readonly label: string) {}

  async close(): Promise<void> {
    await invoke("plugin:window|close", { label: this.label });
  }
  async minimize(): Promise<void> {
    await invoke("plugin:window|minimize", { label: this.label });
  }
  async toggleMaximize(): Promise<void> {
    await invoke("plugin:window|toggle_maximize", { label: this.label });
  }
  isMinimizable(): Promise<boolean> {
    return invoke<boolean>("plugin:window|is_minimizable", {
      label: this.label,
    });
  }
}

/** The window whose page this is. */
export function getCurrentWindow(): ShellWindow {
  return new ShellWindow(internals().windowLabel);
}

/** The window labelled `label`, or null when no such window is open. */
export async function getWindow(label: string): Promise<ShellWindow | null> {
  const labels = await invoke<string[]>("plugin:window|get_all_windows");
  return labels.includes(label) ? new ShellWindow(label) : null;
}

/** The operating system the core runs on ("linux" here). */
export function platform(): string {
  return internals().platform;
}

/** The service settings the core hands to every page. */
export function pageSettings(): Record<string, string> {
  return internals().settings;
}
