import { invoke } from "@/shell";

/** The page's copy of the core's settings record. */
export interface Settings {
  opacity: number;
  contentProtected: boolean;
  blackholeStepsShows: boolean;
}

/**
 * The core rewrites the whole settings file per command, so the page sends its writes
 * one after another, in the order they were chosen.
 */
function createWriteQueue() {
  let tail: Promise<unknown> = Promise.resolve();
  return function enqueue<T>(send: () => Promise<T>): Promise<T> {
    const next = tail.then(send, send);
    tail = next.catch(() => undefined);
    return next;
  };
}

export function createSettingsService() {
  const enqueue = createWriteQueue();

  // Slider drags produce one change per step. While a write waits its turn, newer
  // values replace the waiting one, so only the latest pending value is sent.
  let waitingOpacity: {
    value: number;
    done: Promise<boolean | undefined>;
  } | null = null;

  async function sendOpacity(opacity: number): Promise<boolean | undefined> {
    try {
      const rs = await invoke<boolean>("update_opacity", { opacity });
      console.log("🚀 ~ setOpacity ~ rs:", rs);
      return rs;
    } catch (error) {
      console.error(error);
      return undefined;
    }
  }

  return {
    async readSettings(): Promise<Settings | undefined> {
      try {
        return await invoke<Settings>("read_settings", {});
      } catch (error) {
        console.error(error);
        return undefined;
      }
    },

    setOpacity(opacity: number): Promise<boolean | undefined> {
      if (waitingOpacity) {
        waitingOpacity.value = opacity;
        return waitingOpacity.done;
      }
      const slot = {
        value: opacity,
        done: Promise.resolve<boolean | undefined>(undefined),
      };
      slot.done = enqueue(() => {
        if (waitingOpacity === slot) waitingOpacity = null;
        return sendOpacity(slot.value);
      });
      waitingOpacity = slot;
      return slot.done;
    },

    setContentProtected(flag: boolean): Promise<boolean | undefined> {
      return enqueue(async () => {
        try {
          const rs = await invoke<boolean>("update_content_protected", {
            protected: flag,
          });
          console.log("🚀 ~ setContentProtected ~ rs:", rs);
          return rs;
        } catch (error) {
          console.error(error);
          return undefined;
        }
      });
    },

    setBlackholeStepsShow(show: boolean): Promise<boolean | undefined> {
      return enqueue(async () => {
        try {
          const rs = await invoke<boolean>("update_blackhole_steps_show", {
            show,
          });
          console.log(rs);
          return rs;
        } catch (error) {
          console.error(error);
          return undefined;
        }
      });
    },
  };
}

export type SettingsServiceApi = ReturnType<typeof createSettingsService>;

export const SettingsService: SettingsServiceApi = createSettingsService();
