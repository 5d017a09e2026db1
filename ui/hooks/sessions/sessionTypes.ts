/** The kind of a past session, as the details route's `type` search parameter carries it. */
export type SessionKind = "Interviewee" | "Contextual Help";

export interface SessionEntry {
  session_id: string;
  /** "interviewee" for an interview session; anything else is contextual help. */
  module: string;
  timestamp: string;
}

export interface SessionListAnswer {
  sessions?: SessionEntry[];
  total_sessions?: number;
}

export interface SessionMessageMetadata {
  job_title?: string;
  filename?: string;
}

export interface SessionMessage {
  sender: string;
  content: string;
  timestamp?: string;
  metadata?: SessionMessageMetadata;
}

export interface SessionDetailsAnswer {
  messages?: SessionMessage[];
}

/** What the create operation answers; only these keys are read. */
export interface InitSessionAnswer {
  session_id?: unknown;
  error?: unknown;
}
