import { invoke } from "@/shell";

// The macOS audio-driver (BlackHole) commands. Cores without them answer with an
// unknown-command error, which is only logged.
export const MacService = {
  async isBlackholeInstalled(): Promise<boolean | undefined> {
    try {
      return await invoke<boolean>("blackhole_installed");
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
