import { useCallback, useEffect, useRef, useState } from "react";
import { alertText } from "@/utils/alertText";
import { SOCKET_ERRORS, type ImageAnalysis } from "./aiSocket.types";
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
  /** The client's latest error text, or null. */
  socketError: string | null;
  startTranscription(): Promise<void>;
  stopTranscription(): Promise<void>;
  /** Why the transcription stopped, or null (see TranscriptionState). */
  transcriptionFailure: unknown;
  /** Why the transcription's last message could not be read, or null. */
  transcriptionEventError: string | null;
  updateHistory(entry: TranscriptEntry): void;
  /** Rejects with the core's failure when no screenshot could be taken. */
  takeScreenShot(): Promise<ScreenCapture>;
}

// The client's errors after which no connection follows without a new Start; the others
// are retried, or concern one send only.
const SOCKET_ENDINGS: Partial<Record<string, string>> = {
  [SOCKET_ERRORS.noSession]:
    "This session has no id. Open it again from its set-up.",
  [SOCKET_ERRORS.noToken]: "You are not signed in. Please sign in again.",
  [SOCKET_ERRORS.create]:
    "Could not connect to the AI service. Press Start to try again.",
  [SOCKET_ERRORS.gaveUp]:
    "Lost the connection to the AI service. Press Start to try again.",
  [SOCKET_ERRORS.closed]:
    "The AI service ended the session. Press Start to begin a new one.",
  [SOCKET_ERRORS.renewal]:
    "Your sign-in could not be renewed. Press Start to try again.",
};

/** The sentence for a failure that ends the session, or null while none did. */
export function sessionEnding(
  socketError: string | null,
  transcriptionFailure: unknown,
): string | null {
  if (transcriptionFailure !== null && transcriptionFailure !== undefined) {
    return `Transcription stopped: ${alertText(transcriptionFailure, "unknown error")}`;
  }
  return (socketError && SOCKET_ENDINGS[socketError]) ?? null;
}

// The client's errors that concern one frame or one typed question, as the user reads
// them beside the question field. A screenshot that was not sent has its own alert.
const MESSAGE_ALERTS: Partial<Record<string, string>> = {
  [SOCKET_ERRORS.parse]: SOCKET_ERRORS.unreadable,
  [SOCKET_ERRORS.unreadable]: SOCKET_ERRORS.unreadable,
  [SOCKET_ERRORS.notConnected]:
    "The question was not sent: the AI service is not connected.",
  [SOCKET_ERRORS.emptyMessage]: "Type a question before sending it.",
  [SOCKET_ERRORS.sendText]: "The question could not be sent. Please try again.",
};

/**
 * The sentence beside the question field: a message of the transcription or a frame
 * of the service that could not be read, or a question that could not be sent; null
 * while there is none. The next good message, frame or send takes it away.
 */
export function messageAlert(
  socketError: string | null,
  transcriptionEventError: string | null,
): string | null {
  return (
    transcriptionEventError ??
    (socketError && MESSAGE_ALERTS[socketError]) ??
    null
  );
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
    uuid: crypto.randomUUID(),
    timestamp: analysis.timestamp.getTime(),
  };
}

/**
 * What the buttons and the question field of a live page do. The session runs from
 * Start until Stop or a failure that ends it (the transcription's, a connection that
 * cannot be made or was given up, or one the service closed): it is then ended whole,
 * capture included, and the failure is kept in `alert` until the user acts again.
 */
export function useLiveSession(parts: LiveSessionParts) {
  const [question, setQuestion] = useState("");
  const [running, setRunning] = useState(false);
  const [alert, setAlert] = useState<string | null>(null);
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
    setAlert(null);
    setRunning(true);
    latest.current.conversation.connect();
    transcribing.current = true;
    await latest.current.startTranscription();
  }, []);

  const stop = useCallback(async () => {
    setAlert(null);
    setRunning(false);
    latest.current.conversation.disconnect();
    transcribing.current = false;
    await latest.current.stopTranscription();
  }, []);

  // A failure that ends the session is taken in while rendering; the effect below then
  // ends the connection and the capture, so nothing is captured under "Start".
  const [endings, setEndings] = useState(0);
  const ending = sessionEnding(parts.socketError, parts.transcriptionFailure);
  if (running && ending !== null) {
    setRunning(false);
    setAlert(ending);
    setEndings((count) => count + 1);
  }
  useEffect(() => {
    if (endings === 0) return;
    latest.current.conversation.disconnect();
    transcribing.current = false;
    void latest.current.stopTranscription();
  }, [endings]);

  /** Resolves true when the screenshot was taken and sent; a failure is shown. */
  const screenshot = useCallback(async (): Promise<boolean> => {
    setAlert(null);
    let shot: ScreenCapture;
    try {
      shot = await latest.current.takeScreenShot();
    } catch (error) {
      setAlert(`The screenshot failed: ${alertText(error, "unknown error")}`);
      return false;
    }
    if (latest.current.conversation.sendImageMessage(shot.data)) return true;
    setAlert("The screenshot could not be sent. Please try again.");
    return false;
  }, []);

  const sendQuestion = useCallback(() => {
    if (question === "") return;
    if (!latest.current.conversation.sendTextMessage(question)) return;
    latest.current.updateHistory({
      text: question,
      uuid: crypto.randomUUID(),
      timestamp: Date.now(),
    });
    setQuestion("");
  }, [question]);

  return {
    question,
    setQuestion,
    sendQuestion,
    questionAlert: messageAlert(
      parts.socketError,
      parts.transcriptionEventError,
    ),
    running,
    alert,
    start,
    stop,
    screenshot,
  };
}
