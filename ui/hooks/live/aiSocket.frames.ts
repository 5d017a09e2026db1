import { z } from "zod";
import { checkedAnswer } from "@/utils/checkedAnswer";

// What the AI services send on the live socket. A frame of a kind the page knows must
// carry that kind's fields with their types; frames of other kinds are ignored, as are
// fields the page does not read.

const answerPiece = { speaker_id: z.string(), text: z.string() };

const streamEventSchema = z.discriminatedUnion("type", [
  z.object({ type: z.literal("ai_start") }),
  z.object({ type: z.literal("others_ai_start") }),
  z.object({ type: z.literal("vision_ai_start") }),
  z.object({ type: z.literal("coding_ai_start") }),
  z.object({ type: z.literal("ai_streaming"), ...answerPiece }),
  z.object({ type: z.literal("ai_response"), ...answerPiece }),
  z.object({ type: z.literal("coding_ai_response"), text: z.string() }),
]);

const finishedMessageSchema = z.discriminatedUnion("message_type", [
  z.object({
    message_type: z.literal("ImageAnalysisResult"),
    image_caption: z.string(),
    image_content: z.string(),
  }),
  z.object({
    message_type: z.enum(["AI", "OthersAIResponse", "VisionAI"]),
    content_text: z.string(),
  }),
]);

export type StreamEvent = z.infer<typeof streamEventSchema>;
export type FinishedMessage = z.infer<typeof finishedMessageSchema>;

export type ServerFrame =
  | { kind: "stream"; event: StreamEvent }
  | { kind: "finished"; message: FinishedMessage }
  | { kind: "other" };

/** Who the user is told sent a frame the page cannot read. */
export const AI_SERVICE_SOURCE = "The AI service";

const STREAM_TYPES: ReadonlySet<unknown> = new Set(
  streamEventSchema.options.map((option) => option.shape.type.value),
);
const FINISHED_TYPES: ReadonlySet<unknown> = new Set(
  finishedMessageSchema.options.flatMap((option) =>
    option.shape.message_type.type === "literal"
      ? [option.shape.message_type.value]
      : option.shape.message_type.options,
  ),
);

/** A frame that is not a JSON object. */
export class UnparsableFrame extends Error {
  constructor(what: string) {
    super(`the frame is ${what}`);
    this.name = "UnparsableFrame";
  }
}

/**
 * A text frame as the page's own type. A frame with a `type` is read by its type alone;
 * otherwise by its `message_type`; an array, or an object with neither, is of no kind
 * the page reads. Throws `UnparsableFrame` for a frame that is not a JSON object, and
 * `AnswerShapeError` for a known kind that lacks a field or holds one of another type.
 */
export function readServerFrame(data: unknown): ServerFrame {
  let value: unknown;
  try {
    value = JSON.parse(String(data));
  } catch {
    throw new UnparsableFrame("not JSON");
  }
  if (typeof value !== "object" || value === null) {
    throw new UnparsableFrame(
      `a JSON ${value === null ? "null" : typeof value}`,
    );
  }
  if (Array.isArray(value)) return { kind: "other" };
  if ("type" in value) {
    if (!STREAM_TYPES.has(value.type)) return { kind: "other" };
    const event = checkedAnswer(streamEventSchema, value, AI_SERVICE_SOURCE);
    return { kind: "stream", event };
  }
  if ("message_type" in value && FINISHED_TYPES.has(value.message_type)) {
    const message = checkedAnswer(
      finishedMessageSchema,
      value,
      AI_SERVICE_SOURCE,
    );
    return { kind: "finished", message };
  }
  return { kind: "other" };
}
