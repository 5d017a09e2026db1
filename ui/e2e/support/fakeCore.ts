import type { Page } from "@playwright/test";

// A fake of what the native shell injects at document start (__TAVIK_INTERNALS__).
// It answers the commands the page sends, records every call in window.__fakeCore.calls,
// and can push channel messages, so the page's real shell module runs on top of it.

export interface CoreSettings {
  opacity: number;
  contentProtected: boolean;
  blackholeStepsShows: boolean;
}

export interface FakeCoreOptions {
  windowLabel: "main" | "auth";
  platform?: string;
  /** The content of settings.json; read_settings fails when null. */
  settings?: CoreSettings | null;
  /** Labels of the windows that exist; by default only the calling one. */
  windows?: string[];
  /** Milliseconds each update_opacity answer takes. */
  opacityDelayMs?: number;
  /** Commands whose answers wait until the test calls release(page, cmd). */
  hold?: string[];
  /** Commands refused with the given text (a store write, a window switch). */
  refuse?: Record<string, string>;
  /** Content of the `.session` store. */
  session?: Record<string, unknown>;
  pageSettings?: Record<string, string>;
  /** Answers of the device, transcription and screenshot commands. */
  live?: FakeLiveCommands;
}

export interface FakeLiveCommands {
  /** Device lists; a string makes the command fail with that text. */
  audioDevices?: string[] | string;
  micDevices?: string[] | string;
  defaultAudio?: string | null;
  defaultMic?: string | null;
  /** The PNG in base64 that screenshot_all answers; a failure text when `screenshotError`. */
  screenshot?: string;
  screenshotError?: string;
}

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** Runs in the page before any of its scripts. Must not use anything from outside. */
function installFakeCore(options: FakeCoreOptions) {
  const settings =
    options.settings === undefined
      ? { opacity: 1, contentProtected: true, blackholeStepsShows: false }
      : options.settings;
  const state = {
    settings,
    windows: new Set(options.windows ?? [options.windowLabel]),
    stores: new Map<number, { path: string; data: Map<string, unknown> }>(),
    nextRid: 1,
  };
  const calls: Array<{ cmd: string; args: unknown }> = [];
  const channels = new Map<number, (message: unknown) => void>();
  let nextChannel = 1;
  const sleep = (ms: number) =>
    new Promise((resolve) => setTimeout(resolve, ms));
  const fail = (text: string) => Promise.reject(text);
  const held = new Map<string, Array<() => void>>();
  const released = new Set<string>();
  const gate = (cmd: string) =>
    options.hold?.includes(cmd) && !released.has(cmd)
      ? new Promise<void>((resolve) =>
          held.set(cmd, [...(held.get(cmd) ?? []), resolve]),
        )
      : Promise.resolve();

  function store(args: Record<string, unknown>) {
    const entry = state.stores.get(args.rid as number);
    if (!entry) throw "Store not found";
    return entry.data;
  }

  async function answer(
    cmd: string,
    args: Record<string, unknown>,
  ): Promise<unknown> {
    await gate(cmd);
    const refusal = options.refuse?.[cmd];
    if (refusal !== undefined) return fail(refusal);
    switch (cmd) {
      case "read_settings":
        if (!state.settings) return fail("Settings file does not exist");
        return { ...state.settings };
      case "update_opacity": {
        if (options.opacityDelayMs) await sleep(options.opacityDelayMs);
        const opacity = args.opacity as number;
        if (!(opacity >= 0 && opacity <= 1))
          return fail("Opacity must be between 0.0 and 1.0");
        if (state.settings) state.settings.opacity = opacity;
        return true;
      }
      case "update_content_protected":
        if (state.settings)
          state.settings.contentProtected = args.protected as boolean;
        return true;
      case "update_blackhole_steps_show":
        if (state.settings)
          state.settings.blackholeStepsShows = args.show as boolean;
        return true;
      case "list_audios":
      case "list_mics": {
        const list =
          cmd === "list_audios"
            ? (options.live?.audioDevices ?? ["Speakers", "Headset"])
            : (options.live?.micDevices ?? ["Microphone"]);
        return typeof list === "string" ? fail(list) : list;
      }
      case "default_audio":
        return options.live && "defaultAudio" in options.live
          ? options.live.defaultAudio
          : "Speakers";
      case "default_mic":
        return options.live && "defaultMic" in options.live
          ? options.live.defaultMic
          : "Microphone";
      case "start_audio_transcription":
      case "start_mic_transcription":
      case "stop_transcription":
        return null;
      case "screenshot_all":
        if (options.live?.screenshotError)
          return fail(options.live.screenshotError);
        return {
          data:
            options.live?.screenshot ??
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
          timestamp: Date.now(),
        };
      case "go_to_main":
      case "go_to_auth":
        return null;
      case "plugin:store|load":
      case "plugin:store|get_store": {
        for (const [rid, entry] of state.stores)
          if (entry.path === args.path) return rid;
        if (cmd === "plugin:store|get_store") return null;
        const rid = state.nextRid++;
        const data = new Map<string, unknown>();
        if (args.path === ".session") {
          for (const [key, value] of Object.entries(options.session ?? {}))
            data.set(key, value);
        }
        state.stores.set(rid, { path: args.path as string, data });
        return rid;
      }
      case "plugin:store|get": {
        const data = store(args);
        const key = args.key as string;
        return [data.has(key) ? data.get(key) : null, data.has(key)];
      }
      case "plugin:store|set":
        store(args).set(args.key as string, args.value);
        return null;
      case "plugin:store|has":
        return store(args).has(args.key as string);
      case "plugin:store|delete":
        return store(args).delete(args.key as string);
      case "plugin:store|keys":
        return [...store(args).keys()];
      case "plugin:store|entries":
        return [...store(args).entries()];
      case "plugin:store|length":
        return store(args).size;
      case "plugin:store|save":
      case "plugin:store|reload":
        store(args);
        return null;
      case "plugin:os|platform":
        return options.platform ?? "linux";
      case "plugin:window|get_all_windows":
        return [...state.windows];
      case "plugin:window|close":
      case "plugin:window|minimize":
      case "plugin:window|toggle_maximize":
      case "plugin:window|internal_toggle_maximize":
      case "plugin:window|start_dragging":
      case "plugin:window|is_minimizable": {
        const label = (args.label as string | undefined) ?? options.windowLabel;
        if (!state.windows.has(label)) return fail("Window not found");
        if (cmd === "plugin:window|is_minimizable")
          return !state.settings?.contentProtected;
        if (cmd === "plugin:window|close") state.windows.delete(label);
        return null;
      }
      default:
        if (cmd.startsWith("plugin:"))
          return fail(`Command ${cmd} not allowed by ACL`);
        return fail(`Command ${cmd} not found`);
    }
  }

  const internals = {
    windowLabel: options.windowLabel,
    webviewLabel: options.windowLabel,
    platform: options.platform ?? "linux",
    settings: options.pageSettings ?? {},
    invoke(cmd: string, args: Record<string, unknown> | Uint8Array) {
      const plain =
        args instanceof Uint8Array ? { bytes: args.length } : (args ?? {});
      calls.push({ cmd, args: JSON.parse(JSON.stringify(plain)) });
      return answer(cmd, (args ?? {}) as Record<string, unknown>);
    },
    registerChannel(onmessage: (message: unknown) => void) {
      const id = nextChannel++;
      channels.set(id, onmessage);
      return id;
    },
    unregisterChannel(id: number) {
      channels.delete(id);
    },
  };

  Object.assign(window, {
    __TAVIK_INTERNALS__: internals,
    __fakeCore: {
      calls,
      state,
      push(id: number, message: unknown) {
        channels.get(id)?.(message);
      },
      openChannels: () => channels.size,
      release(cmd: string) {
        released.add(cmd);
        for (const resolve of held.get(cmd) ?? []) resolve();
        held.delete(cmd);
      },
    },
  });
}

/** Opens `path` in a page that talks to the fake core. */
export async function openWindow(
  page: Page,
  path: string,
  options: FakeCoreOptions,
) {
  await page.addInitScript(installFakeCore, options);
  await page.goto(path);
}

export async function calls(page: Page, cmd?: string): Promise<RecordedCall[]> {
  const all = await page.evaluate(
    () =>
      (window as unknown as { __fakeCore: { calls: RecordedCall[] } })
        .__fakeCore.calls,
  );
  return cmd ? all.filter((call) => call.cmd === cmd) : all;
}

export async function coreSettings(page: Page): Promise<CoreSettings | null> {
  return page.evaluate(
    () =>
      (
        window as unknown as {
          __fakeCore: { state: { settings: CoreSettings | null } };
        }
      ).__fakeCore.state.settings,
  );
}

/** Lets the held answers of `cmd` (and later ones) go. */
export async function release(page: Page, cmd: string) {
  await page.evaluate(
    (name) =>
      (
        window as unknown as { __fakeCore: { release(cmd: string): void } }
      ).__fakeCore.release(name),
    cmd,
  );
}

/** How many channels the page holds registered. */
export async function openChannels(page: Page): Promise<number> {
  return page.evaluate(() =>
    (
      window as unknown as { __fakeCore: { openChannels(): number } }
    ).__fakeCore.openChannels(),
  );
}

/** Pushes `messages` into the channel of the last transcription start, in one task. */
export async function pushTranscription(page: Page, ...messages: unknown[]) {
  await page.evaluate((pushed) => {
    const core = (
      window as unknown as {
        __fakeCore: {
          calls: RecordedCall[];
          push(id: number, message: unknown): void;
        };
      }
    ).__fakeCore;
    const start = core.calls
      .filter(
        (call) => call.cmd.endsWith("_transcription") && call.args.onEvent,
      )
      .at(-1);
    if (!start) throw new Error("no transcription was started");
    const id = (start.args.onEvent as { __tavikChannel: number })
      .__tavikChannel;
    for (const message of pushed) core.push(id, message);
  }, messages);
}
