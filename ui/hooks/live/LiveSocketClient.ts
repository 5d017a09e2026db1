import { AnswerShapeError } from "@/utils/checkedAnswer";
import { isJwtExpired } from "@/utils/jwt";
import {
  readServerFrame,
  type FinishedMessage,
  type ServerFrame,
  type StreamEvent,
} from "./aiSocket.frames";
import {
  CLOSE_MESSAGE,
  MESSAGE_ERRORS,
  SOCKET_ERRORS,
  socketAddress,
  type ImageAnalysis,
  type LiveSocketState,
  type ServiceVocabulary,
} from "./aiSocket.types";

export interface LiveSocketOptions {
  sessionId: string;
  codingLanguage: string;
  onImageAnalysis?: (analysis: ImageAnalysis) => void;
  maxReconnectAttempts?: number;
}

/** What the client needs from its surroundings; tests replace these. */
export interface LiveSocketEnvironment {
  /** The service's root address; throws when the setting is missing or malformed. */
  serviceUrl(): string;
  /** The id token as the session holds it now. */
  idToken(): string | undefined;
  /** The id token renewed through the page's shared renewal; rejects when it fails. */
  renewIdToken(): Promise<string>;
  createSocket(address: string): WebSocket;
}

export const INITIAL_SOCKET_STATE: LiveSocketState = {
  isConnected: false,
  isConnecting: false,
  error: null,
  messages: [],
  aiMessages: [],
  aiStreamingMessage: "",
  isAiStreaming: false,
  codeMessages: [],
};

const MANUAL_CLOSE = 1000;
const RETRY_STEP_MS = 2000;
const OPEN = 1;
const CONNECTING = 0;
// A token this close to its end is renewed first: the service checks it at the upgrade,
// and a connection made with it must not be refused moments later on a retry.
const TOKEN_MARGIN_S = 60;

/** A failure's kind, safe to log: socket errors can carry the address, and so the token. */
function describe(error: unknown): string {
  if (error instanceof Error) {
    return error.name === "PageSettingError" ? error.message : error.name;
  }
  return typeof error;
}

/**
 * One conversation with an AI service over its WebSocket: connection, reconnection after
 * a lost connection (after 2, 4 and 6 s by default), the questions and screenshots sent,
 * and the answers streamed back. The state is read through subscribe/getState.
 */
export class LiveSocketClient {
  private state: LiveSocketState = INITIAL_SOCKET_STATE;
  private readonly listeners = new Set<() => void>();
  private socket: WebSocket | null = null;
  private reconnectAttempts = 0;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  /** The connect waiting for a renewed token, if any; `disconnect` forgets it. */
  private renewing: object | null = null;
  private lastId = 0;

  constructor(
    private readonly vocabulary: ServiceVocabulary,
    private readonly environment: LiveSocketEnvironment,
    private options: LiveSocketOptions,
  ) {}

  configure(options: LiveSocketOptions): void {
    this.options = options;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getState = (): LiveSocketState => this.state;

  /** Whether a question sent now would go out. */
  readonly isOpen = (): boolean => this.socket?.readyState === OPEN;

  private get maxAttempts(): number {
    return this.options.maxReconnectAttempts ?? 3;
  }

  private update(change: Partial<LiveSocketState>): void {
    const next = { ...this.state, ...change };
    // The streamed text belongs to the exchange in progress: a new question or a
    // finished answer starts it again.
    if (
      next.messages.length > this.state.messages.length ||
      next.aiMessages.length > this.state.aiMessages.length
    ) {
      next.aiStreamingMessage = "";
    }
    this.state = next;
    for (const listener of this.listeners) listener();
  }

  private nextId(): number {
    this.lastId += 1;
    return this.lastId;
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  readonly connect = (): void => {
    console.log("CONNECT");
    const held = this.socket?.readyState;
    if (held === OPEN) console.log("WEBSOCKET ALREADY OPEN");
    if (held === OPEN || held === CONNECTING || this.renewing) return;
    this.cancelReconnect();

    const { sessionId } = this.options;
    if (!sessionId) {
      console.error(SOCKET_ERRORS.noSession);
      this.update({ error: SOCKET_ERRORS.noSession });
      return;
    }
    const token = this.environment.idToken();
    if (!token) {
      console.error(SOCKET_ERRORS.noToken);
      this.update({ error: SOCKET_ERRORS.noToken });
      return;
    }
    this.update({ isConnecting: true, error: null });
    if (!isJwtExpired(token, TOKEN_MARGIN_S)) {
      this.open(token);
      return;
    }

    console.log("🔄 Token expired, attempting refresh...");
    const attempt = {};
    this.renewing = attempt;
    this.environment.renewIdToken().then(
      (renewed) => {
        if (this.renewing !== attempt) return;
        this.renewing = null;
        this.open(renewed);
      },
      (error: unknown) => {
        if (this.renewing !== attempt) return;
        this.renewing = null;
        console.error(
          "Failed to renew the token for the connection:",
          describe(error),
        );
        this.update({ error: SOCKET_ERRORS.renewal, isConnecting: false });
      },
    );
  };

  /** Creates the socket with `token` and holds it. */
  private open(token: string): void {
    const { sessionId, codingLanguage } = this.options;
    let socket: WebSocket;
    try {
      const address = socketAddress(
        this.environment.serviceUrl(),
        sessionId,
        codingLanguage,
        token,
      );
      socket = this.environment.createSocket(address);
    } catch (error) {
      console.error("Failed to create WebSocket connection:", describe(error));
      this.socket = null;
      this.update({ error: SOCKET_ERRORS.create, isConnecting: false });
      return;
    }
    this.socket = socket;
    socket.onopen = () => this.socket === socket && this.opened();
    socket.onerror = (event) => this.socket === socket && this.failed(event);
    socket.onclose = (event) => this.socket === socket && this.closed(event);
    socket.onmessage = (event) =>
      this.socket === socket && this.received(event.data);
  }

  readonly disconnect = (): void => {
    this.cancelReconnect();
    this.renewing = null;
    const socket = this.socket;
    this.socket = null;
    if (socket?.readyState === OPEN) {
      try {
        socket.send(JSON.stringify(CLOSE_MESSAGE));
      } catch (error) {
        console.error("Error sending close message:", describe(error));
      }
    }
    if (socket?.readyState === OPEN || socket?.readyState === CONNECTING) {
      socket.close(MANUAL_CLOSE, "Manual disconnect");
    }
    this.update({
      isConnected: false,
      isConnecting: false,
      isAiStreaming: false,
      aiStreamingMessage: "",
    });
  };

  readonly sendTextMessage = (question: string): boolean =>
    this.send(
      question,
      {
        message_type: this.vocabulary.questionType,
        content_text: question,
        content_image: "None",
      },
      "user_text",
    );

  readonly sendImageMessage = (image: string): boolean => {
    // A data URL carries its payload after the comma.
    const payload = image.includes(",") ? (image.split(",")[1] ?? "") : image;
    return this.send(
      image,
      { message_type: "Vision", content_text: "None", content_image: payload },
      "user_image",
    );
  };

  private send(
    content: string,
    frame: Record<string, string>,
    type: "user_text" | "user_image",
  ): boolean {
    const isText = type === "user_text";
    if (this.socket?.readyState !== OPEN) {
      this.update({ error: SOCKET_ERRORS.notConnected });
      return false;
    }
    if (!content.trim()) {
      this.update({
        error: isText ? SOCKET_ERRORS.emptyMessage : SOCKET_ERRORS.emptyImage,
      });
      return false;
    }
    try {
      this.socket.send(JSON.stringify(frame));
    } catch (error) {
      console.error(
        isText ? "Error sending text message:" : "Error sending image message:",
        describe(error),
      );
      this.update({
        error: isText ? SOCKET_ERRORS.sendText : SOCKET_ERRORS.sendImage,
      });
      return false;
    }
    this.update({
      messages: [
        ...this.state.messages,
        { id: this.nextId(), type, content, timestamp: new Date() },
      ],
      error: null,
    });
    return true;
  }

  private opened(): void {
    this.reconnectAttempts = 0;
    console.log("Contextual Help WebSocket connection established");
    this.update({ isConnected: true, isConnecting: false, error: null });
  }

  private failed(event: Event): void {
    console.error("Contextual Help WebSocket error:", event.type);
    this.update({ error: SOCKET_ERRORS.socket, isConnecting: false });
  }

  private closed(event: CloseEvent): void {
    this.socket = null;
    console.log("Contextual Help WebSocket connection closed", {
      code: event.code,
      reason: event.reason,
    });
    this.update({
      isConnected: false,
      isConnecting: false,
      isAiStreaming: false,
      aiStreamingMessage: "",
    });
    if (
      event.code !== MANUAL_CLOSE &&
      this.reconnectAttempts < this.maxAttempts
    ) {
      this.reconnectAttempts += 1;
      console.log(
        `Attempting reconnection ${this.reconnectAttempts}/${this.maxAttempts}`,
      );
      this.reconnectTimer = setTimeout(() => {
        this.reconnectTimer = null;
        this.connect();
      }, RETRY_STEP_MS * this.reconnectAttempts);
    } else if (this.reconnectAttempts >= this.maxAttempts) {
      console.error(SOCKET_ERRORS.gaveUp);
      this.update({ error: SOCKET_ERRORS.gaveUp });
    } else {
      // The service ended the conversation in order: nothing reconnects, and nothing
      // sent from now on would arrive.
      this.update({ error: SOCKET_ERRORS.closed });
    }
  }

  private received(data: unknown): void {
    let frame: ServerFrame;
    try {
      frame = readServerFrame(data);
    } catch (error) {
      // checkedAnswer has already logged which fields were wrong.
      const unreadable = error instanceof AnswerShapeError;
      if (!unreadable) console.error("Error parsing message:", describe(error));
      this.update({
        error: unreadable ? SOCKET_ERRORS.unreadable : SOCKET_ERRORS.parse,
      });
      return;
    }
    try {
      if (frame.kind === "stream") this.onStreamEvent(frame.event);
      else if (frame.kind === "finished") this.onFinishedMessage(frame.message);
    } catch (error) {
      console.error("Error parsing message:", describe(error));
      this.update({ error: SOCKET_ERRORS.parse });
      return;
    }
    if (MESSAGE_ERRORS.has(this.state.error)) this.update({ error: null });
  }

  private onStreamEvent(event: StreamEvent): void {
    const v = this.vocabulary;
    switch (event.type) {
      case v.answerStartType:
      case "vision_ai_start":
        this.update({ isAiStreaming: true, aiStreamingMessage: "" });
        return;
      case "ai_streaming":
        if (event.speaker_id === v.answerSpeaker) this.appendStream(event.text);
        return;
      case "ai_response":
        if (event.speaker_id === "VisionAI") this.appendStream(event.text);
        return;
      case "coding_ai_response":
        if (!v.handlesCode) return;
        this.update({
          codeMessages: [
            ...this.state.codeMessages,
            {
              id: this.nextId(),
              text: event.text,
              type: "coding_ai_response",
              timestamp: new Date(),
            },
          ],
        });
        return;
      // "coding_ai_start" changes nothing that is shown; the other start is not ours.
    }
  }

  private appendStream(piece: string): void {
    this.update({ aiStreamingMessage: this.state.aiStreamingMessage + piece });
  }

  private onFinishedMessage(message: FinishedMessage): void {
    switch (message.message_type) {
      case "ImageAnalysisResult":
        this.options.onImageAnalysis?.({
          id: this.nextId(),
          type: "image_analysis",
          caption: message.image_caption,
          content: message.image_content,
          timestamp: new Date(),
        });
        return;
      case this.vocabulary.finishedAnswerType:
        this.finishAnswer("ai_response", message.content_text);
        return;
      case "VisionAI":
        this.finishAnswer("vision_response", message.content_text);
        return;
    }
  }

  private finishAnswer(
    type: "ai_response" | "vision_response",
    content: string,
  ): void {
    this.update({
      isAiStreaming: false,
      aiStreamingMessage: "",
      aiMessages: [
        ...this.state.aiMessages,
        { id: this.nextId(), type, content, timestamp: new Date() },
      ],
    });
  }
}
