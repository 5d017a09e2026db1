import { useEffect, useRef, useState } from "react";
import { HiCamera, HiCheck, HiPlay, HiStop } from "react-icons/hi2";
import { mergeClasses } from "@/utils/mergeClasses";

export interface SessionControlBarProps {
  /** Resolves true when the screenshot was taken; only then the check mark shows. */
  onScreenShot: () => Promise<boolean>;
  onStartSession: () => void;
  isSessionStart: boolean;
  onStopSession: () => void;
  /** Whether a screenshot can go out now; the session being on by default. */
  canScreenShot?: boolean;
}

type ShotState = "idle" | "loading" | "done";

export const SHOT_DONE_MS = 1500;

/** The screenshot button and the Start/Stop button of a live session. */
export function SessionControlBar({
  onScreenShot,
  onStartSession,
  isSessionStart,
  onStopSession,
  canScreenShot = isSessionStart,
}: SessionControlBarProps) {
  const [shot, setShot] = useState<ShotState>("idle");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  async function takeShot() {
    if (shot !== "idle" || !canScreenShot) return;
    setShot("loading");
    let taken = false;
    try {
      taken = await onScreenShot();
    } catch {
      // Shown by the page; the button only leaves the check mark out.
    }
    if (!taken) {
      setShot("idle");
      return;
    }
    setShot("done");
    timer.current = setTimeout(() => setShot("idle"), SHOT_DONE_MS);
  }

  const shotDisabled = shot !== "idle" || !canScreenShot;
  return (
    <div className="flex w-full items-center justify-between">
      <button
        type="button"
        aria-label="Take screenshot"
        disabled={shotDisabled}
        onClick={() => void takeShot()}
        className={mergeClasses(
          "flex size-8 items-center justify-center rounded-lg text-white",
          shotDisabled
            ? "bg-gray-500"
            : "bg-gradient-to-br from-purple-900 to-purple-400",
        )}
      >
        {shot === "loading" ? (
          <span
            className="loading loading-spinner loading-xs"
            aria-label="Taking screenshot"
          />
        ) : shot === "done" ? (
          <HiCheck className="size-5" aria-label="Screenshot taken" />
        ) : (
          <HiCamera className="size-5" aria-hidden />
        )}
      </button>
      {isSessionStart ? (
        <button
          type="button"
          onClick={onStopSession}
          className="flex h-8 w-32 items-center justify-center gap-2 rounded-lg bg-gradient-to-r from-red-600 to-red-400 font-semibold text-white"
        >
          <HiStop className="size-4" aria-hidden />
          Stop
        </button>
      ) : (
        <button
          type="button"
          onClick={onStartSession}
          className="flex h-8 w-32 items-center justify-center gap-2 rounded-lg bg-gradient-to-r from-green-600 to-emerald-400 font-semibold text-white"
        >
          <HiPlay className="size-4" aria-hidden />
          Start
        </button>
      )}
    </div>
  );
}
