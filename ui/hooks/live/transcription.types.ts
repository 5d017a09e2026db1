/** A message the native transcription pushes through the start command's channel. */
export type TranscriptionEvent =
  | { event: "intrim"; data: { uuid: string; text: string } }
  | { event: "final"; data: FinalTranscript }
  | { event: "error"; data: { message: string } }
  | { event: "unMatch"; data: { reason: string } };

export interface FinalTranscript {
  timestamp: number;
  uuid: string;
  text: string;
}

export type FinalTranscriptionEvent = Extract<
  TranscriptionEvent,
  { event: "final" }
>;

/** One line of a transcript: a final recognition, a typed question or an image analysis. */
export interface TranscriptEntry {
  text: string;
  uuid: string;
  /** Milliseconds since the Unix epoch. */
  timestamp: number;
  caption?: string;
}

export interface TranscriptionState {
  /** The latest message that was not a final (a partial line, or what blanked it). */
  latestTranscription: TranscriptionEvent | null;
  latestFinalTranscription: FinalTranscriptionEvent | null;
  history: TranscriptEntry[];
}

export const EMPTY_TRANSCRIPTION: TranscriptionState = {
  latestTranscription: null,
  latestFinalTranscription: null,
  history: [],
};

/** The state after one message: a final joins the history and clears the partial line. */
export function applyTranscriptionEvent(
  state: TranscriptionState,
  message: TranscriptionEvent,
): TranscriptionState {
  if (message.event === "final") {
    return {
      latestTranscription: null,
      latestFinalTranscription: message,
      history: [...state.history, message.data],
    };
  }
  return { ...state, latestTranscription: message };
}

/** The partial line's text; only an "intrim" message carries one. */
export function partialText(message: TranscriptionEvent | null): string {
  return message?.event === "intrim" ? message.data.text : "";
}
