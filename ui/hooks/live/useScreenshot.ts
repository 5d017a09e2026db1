import { useCallback, useState } from "react";
import { invoke } from "@/shell";

/** The answer of screenshot_all: a PNG in base64 and its time in milliseconds. */
export interface ScreenCapture {
  data: string;
  timestamp: number;
}

/** Takes screenshots through the core and keeps the session's captures, newest first. */
export function useScreenshot() {
  const [shotHistory, setShotHistory] = useState<ScreenCapture[]>([]);

  /** Resolves with the new capture; rejects with the core's failure, which is logged. */
  const takeScreenShot = useCallback(async (): Promise<ScreenCapture> => {
    try {
      const shot = await invoke<ScreenCapture>("screenshot_all", {});
      setShotHistory((current) => [shot, ...current]);
      return shot;
    } catch (error) {
      console.error(error);
      throw error;
    }
  }, []);

  return { takeScreenShot, shotHistory };
}
