import { z } from "zod";
import { decodeBase64 } from "@/utils/base64";

// The code-execution service's answers as the page reads them. Each schema is the one
// check of its answer; past `judge0Client` the page trusts these types.

/** A language that the code-execution service runs. */
export const judgeLanguageSchema = z.object({
  id: z.number().int(),
  /** For example "JavaScript (Node.js 12.14.0)". */
  name: z.string(),
});
export type JudgeLanguage = z.infer<typeof judgeLanguageSchema>;

/** The languages that could be read, and how many rows of the answer could not. */
export interface LanguageList {
  languages: JudgeLanguage[];
  skipped: number;
}

/** A text field of a submission: base64 of UTF-8 bytes, decoded here. */
const base64Text = z.string().transform((text, context) => {
  try {
    return decodeBase64(text);
  } catch {
    context.addIssue({ code: "custom", message: "not base64" });
    return z.NEVER;
  }
});

/**
 * A finished submission: its text fields decoded, every other field kept as received.
 * Without a status it is no finished submission (a queued one carries only its token),
 * so an answer without one fails rather than showing as a run that printed nothing.
 */
export const submissionSchema = z.looseObject({
  source_code: base64Text.nullish(),
  stdin: base64Text.nullish(),
  /** Empty when the program wrote nothing. */
  stdout: base64Text.nullish().transform((text) => text ?? ""),
  /** Null when the service sent none. */
  stderr: base64Text.nullish().transform((text) => text ?? null),
  /** The compiler's messages, when it wrote any. */
  compile_output: base64Text.nullish(),
  /** The service's own note on the run (for example why it was stopped). */
  message: base64Text.nullish(),
  /** How the run ended; id 3 "Accepted" is a normal end. */
  status: z.looseObject({ id: z.number().int(), description: z.string() }),
});
export type SubmissionResult = z.output<typeof submissionSchema>;
