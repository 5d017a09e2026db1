import { z } from "zod";
import {
  idText,
  optionalDate,
  optionalText,
  optionalTextOrNumber,
} from "@/utils/answerFields";

/** The kind of a past session, as the details route's `type` search parameter carries it. */
export type SessionKind = "Interviewee" | "Contextual Help";

/** The AI services in the user's words, as their failures name them. */
export type AiServiceName = "The interview service" | "The help service";

// The wire shapes of the AI services' session operations. Rows of a list are checked
// one by one, so a bad row is left out alone (see sessionQueries).

export const sessionEntrySchema = z.object({
  session_id: idText,
  /** "interviewee" for an interview session; anything else is contextual help. */
  module: z.string(),
  timestamp: optionalDate,
});
export type SessionEntry = z.infer<typeof sessionEntrySchema>;

export const sessionListAnswerSchema = z.object({
  sessions: z.array(z.unknown()),
  total_sessions: z.number().int().nonnegative().nullish(),
});

const messageMetadataSchema = z.object({
  job_title: optionalText,
  filename: optionalText,
});

const shownMessageSchema = z.object({
  sender: z.string(),
  content: z.string(),
  timestamp: optionalDate,
  metadata: messageMetadataSchema
    .nullish()
    .transform((value) => value ?? undefined),
});

// The set-up's own document only feeds the header, so its text is not needed.
const setupFileMessageSchema = z.object({
  sender: z.literal("file"),
  content: z
    .string()
    .nullish()
    .transform((value) => value ?? ""),
  timestamp: optionalDate,
  metadata: messageMetadataSchema,
});

export const sessionMessageSchema = z.union([
  shownMessageSchema,
  setupFileMessageSchema,
]);
export type SessionMessage = z.infer<typeof sessionMessageSchema>;

export const sessionDetailsAnswerSchema = z.object({
  messages: z.array(z.unknown()).nullish(),
});

/** One page of a kind's sessions; `skipped` rows could not be read. */
export interface SessionList {
  sessions: SessionEntry[];
  total_sessions?: number;
  skipped: number;
}

/** One stored session; `skipped` messages could not be read. */
export interface SessionDetails {
  messages: SessionMessage[];
  skipped: number;
}

/**
 * What the create operation answers; only these keys are read. Any `error` key,
 * whatever its value, is kept, since the interview service's refusal is its presence.
 */
export const initSessionAnswerSchema = z.object({
  session_id: optionalTextOrNumber,
  error: z.unknown().optional(),
});
export type InitSessionAnswer = z.infer<typeof initSessionAnswerSchema>;
