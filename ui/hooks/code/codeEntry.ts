import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import type { SubmissionResult } from "@/hooks/code/judge0.types";

/** A code message as the panel holds it: possibly edited, possibly executed. */
export interface CodeEntry extends CodeMessage {
  execResult?: SubmissionResult;
  /** Set once the user typed into it: its text is then exactly the editor's content. */
  edited?: boolean;
}

export const NO_CODE_TEXT = "// No code yet";

/** The panel's own entry when there is none yet (typing or running without code). */
export function newEntry(text: string): CodeEntry {
  return { id: 0, text, type: "coding_ai_response", timestamp: new Date() };
}
