import { useCallback, useState } from "react";
import { z } from "zod";
import { invoke } from "@/shell";
import { checkedAnswer } from "@/utils/checkedAnswer";

// The picture goes into an image address and to the AI service as it is, so it must
// be made of base64 characters and nothing else.
const BASE64_TEXT = /^[A-Za-z0-9+/]+={0,2}$/;
const screenCaptureSchema = z.object({
  data: z.string().regex(BASE64_TEXT),
  timestamp: z.number(),
});

/** The answer of screenshot_all: a PNG in base64 and its time in milliseconds. */
export type ScreenCapture = z.infer<typeof screenCaptureSchema>;

/** Takes screenshots through the core and keeps the session's captures, newest first. */
export function useScreenshot() {
  const [shotHistory, setShotHistory] = useState<ScreenCapture[]>([]);

  /** Resolves with the new capture; rejects with the core's failure, which is logged. */
  const takeScreenShot = useCallback(async (): Promise<ScreenCapture> => {
    try {
      const shot = checkedAnswer(
        screenCaptureSchema,
        await invoke<unknown>("screenshot_all", {}),
        "The screen capture",
      );
      setShotHistory((current) => [shot, ...current]);
      return shot;
    } catch (error) {
      console.error(error);
      throw error;
    }
  }, []);

  return { takeScreenShot, shotHistory };
}
