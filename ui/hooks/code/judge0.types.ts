/** A language that the code-execution service runs. */
export interface JudgeLanguage {
  id: number;
  /** For example "JavaScript (Node.js 12.14.0)". */
  name: string;
}

/**
 * A finished submission as the service returns it, with the four base64 fields
 * decoded. Every other field is kept as received.
 */
export interface SubmissionResult {
  source_code?: string | null;
  stdin?: string | null;
  /** Empty when the program wrote nothing. */
  stdout: string;
  /** Null when the service sent none. */
  stderr: string | null;
  [field: string]: unknown;
}
