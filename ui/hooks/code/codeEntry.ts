import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import type { SubmissionResult } from "@/hooks/code/judge0.types";

/** A code message as the panel holds it: possibly edited, chosen a language for, run. */
export interface CodeEntry extends CodeMessage {
  execResult?: SubmissionResult;
  /** Set once the user typed into it: its text is then exactly the editor's content. */
  edited?: boolean;
  /** The language the user chose for this entry; else the interview's is taken. */
  languageId?: number;
  /** Set while a run of this entry waits for the service. */
  running?: boolean;
  /** Why the entry's last run failed, as the user reads it; the next run clears it. */
  runFailure?: string;
}

export const NO_CODE_TEXT = "// No code yet";

/** The id of the panel's own entry: code typed (or a choice made) with none shown. */
export const OWN_ENTRY_ID = 0;

/** The panel's own entry when there is none yet (typing or choosing without code). */
export function newEntry(text: string): CodeEntry {
  return {
    id: OWN_ENTRY_ID,
    text,
    type: "coding_ai_response",
    timestamp: new Date(),
  };
}

/**
 * The entries the user can move between: the generated ones, after the code the user
 * typed before any arrived (which stays reachable once generated code comes).
 */
export function listedEntries(
  codes: readonly CodeMessage[],
  work: Readonly<Record<number, CodeEntry>>,
): readonly CodeMessage[] {
  const own = work[OWN_ENTRY_ID];
  return own?.edited ? [own, ...codes] : codes;
}
