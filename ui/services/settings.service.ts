import { z } from "zod";
import { invoke } from "@/shell";
import { checkedAnswer } from "@/utils/checkedAnswer";

const settingsSchema = z.object({
  opacity: z.number().min(0).max(1),
  contentProtected: z.boolean(),
  blackholeStepsShows: z.boolean(),
});

/** The page's copy of the core's settings record. */
export type Settings = z.infer<typeof settingsSchema>;

const SETTINGS_SOURCE = "The settings file";

/** Each update answers whether the core applied it. */
const appliedSchema = z.boolean();

/** A change goes to the core; its answer is checked here, and a failure is logged. */
async function sendChange(
  cmd: string,
  args: Record<string, unknown>,
  log: (applied: boolean) => void,
): Promise<boolean | undefined> {
  try {
    const rs = checkedAnswer(
      appliedSchema,
      await invoke<unknown>(cmd, args),
      SETTINGS_SOURCE,
    );
    log(rs);
    return rs;
  } catch (error) {
    console.error(error);
    return undefined;
  }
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

  const sendOpacity = (opacity: number) =>
    sendChange("update_opacity", { opacity }, (rs) =>
      console.log("🚀 ~ setOpacity ~ rs:", rs),
    );

  return {
    async readSettings(): Promise<Settings | undefined> {
      try {
        return checkedAnswer(
          settingsSchema,
          await invoke<unknown>("read_settings", {}),
          SETTINGS_SOURCE,
        );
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
      return enqueue(() =>
        sendChange("update_content_protected", { protected: flag }, (rs) =>
          console.log("🚀 ~ setContentProtected ~ rs:", rs),
        ),
      );
    },

    setBlackholeStepsShow(show: boolean): Promise<boolean | undefined> {
      return enqueue(() =>
        sendChange("update_blackhole_steps_show", { show }, (rs) =>
          console.log(rs),
        ),
      );
    },
  };
}

export type SettingsServiceApi = ReturnType<typeof createSettingsService>;

export const SettingsService: SettingsServiceApi = createSettingsService();
