// Records of one live conversation with an AI service. Every record that a client makes
// takes the next number of the client's one id sequence, whatever its kind.

export interface SentMessage {
  id: number;
  type: "user_text" | "user_image";
  /** The question, or the image text exactly as given. */
  content: string;
  timestamp: Date;
}

export interface AnswerMessage {
  id: number;
  type: "ai_response" | "vision_response";
  /** The finished answer, markdown. */
  content: string;
  timestamp: Date;
}

export interface ImageAnalysis {
  id: number;
  type: "image_analysis";
  caption: string;
  content: string;
  timestamp: Date;
}

export interface CodeMessage {
  id: number;
  /** The generated code as sent, usually markdown around a fenced block. */
  text: string;
  type: "coding_ai_response";
  timestamp: Date;
}

export interface LiveSocketState {
  isConnected: boolean;
  isConnecting: boolean;
  error: string | null;
  messages: SentMessage[];
  aiMessages: AnswerMessage[];
  /** The answer being streamed, as far as it has arrived. */
  aiStreamingMessage: string;
  isAiStreaming: boolean;
  codeMessages: CodeMessage[];
}

/** What tells the interview service's conversation from the help service's. */
export interface ServiceVocabulary {
  setting: "INTERVIEW_SERVICE_URL" | "HELP_SERVICE_URL";
  questionType: "Interviewer" | "Others";
  answerStartType: "ai_start" | "others_ai_start";
  answerSpeaker: "AI" | "OthersAI";
  finishedAnswerType: "AI" | "OthersAIResponse";
  handlesCode: boolean;
}

export const INTERVIEW_VOCABULARY: ServiceVocabulary = {
  setting: "INTERVIEW_SERVICE_URL",
  questionType: "Interviewer",
  answerStartType: "ai_start",
  answerSpeaker: "AI",
  finishedAnswerType: "AI",
  handlesCode: true,
};

export const HELP_VOCABULARY: ServiceVocabulary = {
  setting: "HELP_SERVICE_URL",
  questionType: "Others",
  answerStartType: "others_ai_start",
  answerSpeaker: "OthersAI",
  finishedAnswerType: "OthersAIResponse",
  handlesCode: false,
};

export const SOCKET_ERRORS = {
  noSession: "Session ID is required",
  noToken: "User Token is required",
  create: "Failed to establish connection",
  socket: "Connection error occurred",
  gaveUp: "Max reconnect attempts reached",
  closed: "The service closed the connection",
  renewal: "Failed to renew the sign-in",
  parse: "Failed to parse server response",
  unreadable: "The AI service sent an answer the app cannot read.",
  notConnected: "Not connected to server",
  emptyMessage: "Message cannot be empty",
  emptyImage: "Image data is required",
  sendText: "Failed to send message",
  sendImage: "Failed to send image",
} as const;

/** The errors that concern one frame or one send; the next good frame or send clears them. */
export const MESSAGE_ERRORS: ReadonlySet<string | null> = new Set([
  SOCKET_ERRORS.parse,
  SOCKET_ERRORS.unreadable,
  SOCKET_ERRORS.notConnected,
  SOCKET_ERRORS.emptyMessage,
  SOCKET_ERRORS.emptyImage,
  SOCKET_ERRORS.sendText,
  SOCKET_ERRORS.sendImage,
]);

export const CLOSE_MESSAGE = {
  message_type: "CloseConnection",
  content_text: "Frontend disconnecting - please close connection",
  action: "close_session",
} as const;

/**
 * The conversation's address: the service's host, always over wss (the query carries
 * the id token), the path /ws-v2, and the query values percent-encoded so that no value can add or change a
 * parameter.
 */
export function socketAddress(
  serviceUrl: string,
  sessionId: string,
  codingLanguage: string,
  token: string,
): string {
  const base = new URL(serviceUrl);
  const query = [
    ["session_id", sessionId],
    ["coding_language", codingLanguage],
    ["token", token],
  ]
    .map(([key, value]) => `${key}=${encodeURIComponent(value)}`)
    .join("&");
  return `wss://${base.host}/ws-v2?${query}`;
}
