import { useCallback, useEffect, useRef, useState } from "react";
import { generateId } from "@/utils/generate.utils";
import type { ImageAnalysis } from "./aiSocket.types";
import type {
  FinalTranscriptionEvent,
  TranscriptEntry,
} from "./transcription.types";
import type { ScreenCapture } from "./useScreenshot";

/** The parts of a WebSocket client that a live page drives. */
export interface LiveConversation {
  connect(): void;
  disconnect(): void;
  sendTextMessage(text: string): boolean;
  sendImageMessage(image: string): boolean;
  isOpen(): boolean;
}

export interface LiveSessionParts {
  conversation: LiveConversation;
  startTranscription(): Promise<void>;
  stopTranscription(): Promise<void>;
  updateHistory(entry: TranscriptEntry): void;
  takeScreenShot(): Promise<ScreenCapture | undefined>;
}

/**
 * Sends a final to the service when it has something to say and the socket is open.
 * A blank recognition stays in the transcript only: sending it would fail and leave an
 * error behind, which must not hold back the questions that follow.
 */
export function forwardFinal(
  conversation: Pick<LiveConversation, "isOpen" | "sendTextMessage">,
  message: FinalTranscriptionEvent,
): boolean {
  const { text } = message.data;
  if (!text.trim() || !conversation.isOpen()) return false;
  return conversation.sendTextMessage(text);
}

/** A screenshot's analysis as a transcript line with its caption. */
export function analysisEntry(analysis: ImageAnalysis): TranscriptEntry {
  return {
    text: analysis.content,
    caption: analysis.caption,
    uuid: generateId(),
    timestamp: analysis.timestamp.getTime(),
  };
}

/** What the buttons and the question field of a live page do. */
export function useLiveSession(parts: LiveSessionParts) {
  const [question, setQuestion] = useState("");
  const latest = useRef(parts);
  useEffect(() => {
    latest.current = parts;
  });
  // Whether this page left a transcription running.
  const transcribing = useRef(false);

  // Leaving the page stops the capture as well: no sound is taken with no control left
  // on screen. The WebSocket client disconnects itself.
  useEffect(
    () => () => {
      if (!transcribing.current) return;
      transcribing.current = false;
      void latest.current.stopTranscription();
    },
    [],
  );

  const start = useCallback(async () => {
    latest.current.conversation.connect();
    transcribing.current = true;
    await latest.current.startTranscription();
  }, []);

  const stop = useCallback(async () => {
    latest.current.conversation.disconnect();
    transcribing.current = false;
    await latest.current.stopTranscription();
  }, []);

  const screenshot = useCallback(async () => {
    const shot = await latest.current.takeScreenShot();
    if (shot) latest.current.conversation.sendImageMessage(shot.data);
  }, []);

  const sendQuestion = useCallback(() => {
    if (question === "") return;
    if (!latest.current.conversation.sendTextMessage(question)) return;
    latest.current.updateHistory({
      text: question,
      uuid: generateId(),
      timestamp: Date.now(),
    });
    setQuestion("");
  }, [question]);

  return { question, setQuestion, sendQuestion, start, stop, screenshot };
}
