import { z } from "zod";
import { invoke } from "@/shell";
import { checkedAnswer } from "@/utils/checkedAnswer";

// The macOS audio-driver (BlackHole) commands. Cores without them answer with an
// unknown-command error, which is only logged.
export const MacService = {
  async isBlackholeInstalled(): Promise<boolean | undefined> {
    try {
      return checkedAnswer(
        z.boolean(),
        await invoke<unknown>("blackhole_installed"),
        "The audio driver check",
      );
    } catch (error) {
      console.error(error);
      return undefined;
    }
  },

  async installBlackhole(): Promise<void> {
    try {
      await invoke("install_blackhole");
    } catch (error) {
      console.error(error);
    }
  },
};
