import { useState } from "react";
import type { InterviewType } from "@/stores/interviewee.store";
import {
  useTranscriptionCommands,
  type TranscriptionOptions,
} from "./useTranscriptionCommands";

/**
 * The interview's sound source: a live interview hears the other party through the
 * system sound, a phone interview through the microphone. Chosen once per page.
 */
export function useTranscription(
  interviewType: InterviewType,
  options?: TranscriptionOptions,
) {
  const [source] = useState(() =>
    interviewType === "live" ? ("audio" as const) : ("mic" as const),
  );
  const t = useTranscriptionCommands(source, options);
  return {
    source,
    devices: t.devices,
    devicesErr: t.devicesErr,
    devicesLoading: t.devicesLoading,
    defaultDevice: t.defaultDevice,
    defaultDeviceErr: t.defaultDeviceErr,
    defaultDeviceLoading: t.defaultDeviceLoading,
    startTranscription: t.start,
    stopTranscription: t.stop,
    latestTranscription: t.latestTranscription,
    latestFinalTranscription: t.latestFinalTranscription,
    history: t.history,
    transcriptionFailure: t.failure,
    transcriptionEventError: t.eventError,
    updateHistory: t.updateHistory,
  };
}
