import { z } from "zod";
import { checkedAnswer } from "@/utils/checkedAnswer";

const finalTranscriptSchema = z.object({
  timestamp: z.number(),
  uuid: z.string(),
  text: z.string(),
});

const transcriptionEventSchema = z.discriminatedUnion("event", [
  z.object({
    event: z.literal("intrim"),
    data: z.object({ uuid: z.string(), text: z.string() }),
  }),
  z.object({ event: z.literal("final"), data: finalTranscriptSchema }),
  z.object({
    event: z.literal("error"),
    data: z.object({ message: z.string() }),
  }),
  z.object({
    event: z.literal("unMatch"),
    data: z.object({ reason: z.string() }),
  }),
]);

/** A message the native transcription pushes through the start command's channel. */
export type TranscriptionEvent = z.infer<typeof transcriptionEventSchema>;
export type FinalTranscript = z.infer<typeof finalTranscriptSchema>;

/**
 * A channel message as the page's own type, or an `AnswerShapeError` when it is of no
 * known kind or lacks a field of its kind.
 */
export function readTranscriptionEvent(message: unknown): TranscriptionEvent {
  return checkedAnswer(
    transcriptionEventSchema,
    message,
    "The speech transcription",
  );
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
  /** Why the last message could not be read, or null; the next good one clears it. */
  eventError: string | null;
}

export const EMPTY_TRANSCRIPTION: TranscriptionState = {
  latestTranscription: null,
  latestFinalTranscription: null,
  history: [],
  failure: null,
  eventError: null,
};

/**
 * The state after one message: a final joins the history and clears the partial line;
 * an error is kept as the transcription's failure.
 */
export function applyTranscriptionEvent(
  previous: TranscriptionState,
  message: TranscriptionEvent,
): TranscriptionState {
  const state = { ...previous, eventError: null };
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
