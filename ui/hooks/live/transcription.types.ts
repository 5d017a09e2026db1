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
  /**
   * Why the transcription stopped, or null: a start the core refused, or the message of
   * an "error" the transcription pushed. Cleared by the next start.
   */
  failure: unknown;
}

export const EMPTY_TRANSCRIPTION: TranscriptionState = {
  latestTranscription: null,
  latestFinalTranscription: null,
  history: [],
  failure: null,
};

/**
 * The state after one message: a final joins the history and clears the partial line;
 * an error is kept as the transcription's failure.
 */
export function applyTranscriptionEvent(
  state: TranscriptionState,
  message: TranscriptionEvent,
): TranscriptionState {
  if (message.event === "final") {
    return {
      ...state,
      latestTranscription: null,
      latestFinalTranscription: message,
      history: [...state.history, message.data],
    };
  }
  if (message.event === "error") {
    return {
      ...state,
      latestTranscription: message,
      failure: message.data.message,
    };
  }
  return { ...state, latestTranscription: message };
}
