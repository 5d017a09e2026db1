import { useCallback, useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { Channel, invoke } from "@/shell";
import { alertText } from "@/utils/alertText";
import { checkedAnswer } from "@/utils/checkedAnswer";
import {
  EMPTY_TRANSCRIPTION,
  applyTranscriptionEvent,
  readTranscriptionEvent,
  type FinalTranscriptionEvent,
  type TranscriptEntry,
  type TranscriptionEvent,
  type TranscriptionState,
} from "./transcription.types";

export type TranscriptionSource = "audio" | "mic";

// The core's device answers: the names, and the default's name or null.
const deviceListSchema = z.array(z.string());
const defaultDeviceSchema = z.string().nullable();
const SOUND_SYSTEM = "The sound system";

const SOURCES = {
  audio: {
    listKey: "audio-devices",
    listCommand: "list_audios",
    defaultKey: "default-audio-device",
    defaultCommand: "default_audio",
    startCommand: "start_audio_transcription",
  },
  mic: {
    listKey: "mic-devices",
    listCommand: "list_mics",
    defaultKey: "default-mic-device",
    defaultCommand: "default_mic",
    startCommand: "start_mic_transcription",
  },
} as const;

export interface TranscriptionOptions {
  /**
   * Called for every final from the channel's message handler, once each and in the
   * order the core sent them (a render-time effect would merge finals of one batch).
   */
  onFinal?: (message: FinalTranscriptionEvent) => void;
}

/** Device queries, the start and stop commands and the transcript of one sound source. */
export function useTranscriptionCommands(
  source: TranscriptionSource,
  options: TranscriptionOptions = {},
) {
  const names = SOURCES[source];
  const devices = useQuery({
    queryKey: [names.listKey],
    queryFn: async () =>
      checkedAnswer(
        deviceListSchema,
        await invoke<unknown>(names.listCommand, {}),
        SOUND_SYSTEM,
      ),
  });
  const defaultDevice = useQuery({
    queryKey: [names.defaultKey],
    queryFn: async () =>
      checkedAnswer(
        defaultDeviceSchema,
        await invoke<unknown>(names.defaultCommand, {}),
        SOUND_SYSTEM,
      ),
  });

  const [state, setState] = useState<TranscriptionState>(EMPTY_TRANSCRIPTION);
  // The channel of the session under way; each is released when its session ends.
  const channel = useRef<Channel<unknown> | null>(null);
  const mounted = useRef(true);
  const onFinal = useRef(options.onFinal);
  useEffect(() => {
    onFinal.current = options.onFinal;
  });

  useEffect(() => {
    mounted.current = true;
    return () => {
      // The page is gone: its channel's later messages are dropped.
      mounted.current = false;
      channel.current?.close();
      channel.current = null;
    };
  }, []);

  const handle = useCallback((received: unknown) => {
    if (!mounted.current) return;
    let message: TranscriptionEvent;
    try {
      message = readTranscriptionEvent(received);
    } catch (error) {
      // One unreadable message is shown; the transcription goes on.
      setState((current) => ({ ...current, eventError: alertText(error) }));
      return;
    }
    console.log(message);
    setState((current) => applyTranscriptionEvent(current, message));
    if (message.event === "final") onFinal.current?.(message);
  }, []);

  const start = useCallback(
    async (deviceName?: string) => {
      // A start replaces the transcription under way, and with it its channel.
      channel.current?.close();
      const created = new Channel<unknown>(handle);
      channel.current = created;
      const args: Record<string, unknown> = { onEvent: created };
      if (deviceName !== undefined) args.deviceName = deviceName;
      setState((current) => ({ ...current, failure: null, eventError: null }));
      try {
        await invoke(names.startCommand, args);
      } catch (error) {
        console.error(error);
        // Only this start's failure: a later start may already be under way.
        if (channel.current === created && mounted.current)
          setState((current) => ({ ...current, failure: error }));
      }
    },
    [handle, names.startCommand],
  );

  const stop = useCallback(async () => {
    const ending = channel.current;
    try {
      await invoke("stop_transcription", {});
    } catch (error) {
      console.error(error);
    }
    // Released once the core has stopped, so the last final still arrives; a start made
    // meanwhile keeps its own channel.
    ending?.close();
    if (channel.current === ending) channel.current = null;
  }, []);

  const updateHistory = useCallback((entry: TranscriptEntry) => {
    setState((current) => ({
      ...current,
      history: [...current.history, entry],
    }));
  }, []);

  return {
    devices: devices.data,
    devicesErr: devices.error,
    devicesLoading: devices.isLoading,
    defaultDevice: defaultDevice.data,
    defaultDeviceErr: defaultDevice.error,
    defaultDeviceLoading: defaultDevice.isLoading,
    start,
    stop,
    ...state,
    updateHistory,
  };
}

/** The system sound's transcription (loopback of the default output device). */
export function useAudioCommands(options?: TranscriptionOptions) {
  const t = useTranscriptionCommands("audio", options);
  return {
    audioDevices: t.devices,
    audioDevicesErr: t.devicesErr,
    audioDevicesLoading: t.devicesLoading,
    defaultAudioDevice: t.defaultDevice,
    defaultAudioDeviceErr: t.defaultDeviceErr,
    defaultAudioDeviceLoading: t.defaultDeviceLoading,
    startAudioTranscription: t.start,
    stopAudioTranscription: t.stop,
    latestTranscription: t.latestTranscription,
    latestFinalTranscription: t.latestFinalTranscription,
    history: t.history,
    transcriptionFailure: t.failure,
    transcriptionEventError: t.eventError,
    updateHistory: t.updateHistory,
  };
}

/** The default microphone's transcription. */
export function useMicCommands(options?: TranscriptionOptions) {
  const t = useTranscriptionCommands("mic", options);
  return {
    micDevices: t.devices,
    micDevicesErr: t.devicesErr,
    micDevicesLoading: t.devicesLoading,
    defaultMicDevice: t.defaultDevice,
    defaultMicDeviceErr: t.defaultDeviceErr,
    defaultMicDeviceLoading: t.defaultDeviceLoading,
    startMicTranscription: t.start,
    stopMicTranscription: t.stop,
    latestTranscription: t.latestTranscription,
    latestFinalTranscription: t.latestFinalTranscription,
    history: t.history,
    transcriptionFailure: t.failure,
    transcriptionEventError: t.eventError,
    updateHistory: t.updateHistory,
  };
}
