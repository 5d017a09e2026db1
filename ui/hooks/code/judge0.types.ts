/** A language that the code-execution service runs. */
export interface JudgeLanguage {
  id: number;
  /** For example "JavaScript (Node.js 12.14.0)". */
  name: string;
}

/**
 * A finished submission as the service returns it, with its base64 fields decoded.
 * Every other field is kept as received.
 */
export interface SubmissionResult {
  source_code?: string | null;
  stdin?: string | null;
  /** Empty when the program wrote nothing. */
  stdout: string;
  /** Null when the service sent none. */
  stderr: string | null;
  /** The compiler's messages, when it wrote any. */
  compile_output?: string | null;
  /** The service's own note on the run (for example why it was stopped). */
  message?: string | null;
  /** How the run ended; id 3 "Accepted" is a normal end. */
  status?: { id?: number; description?: string } | null;
  [field: string]: unknown;
}
