import { createServer, type Server } from "node:https";
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Socket } from "node:net";
import { pathToFileURL } from "node:url";
import { WebSocketServer, type WebSocket } from "ws";
import { handleAiSessionRequest, type AiRole } from "./aiSessions";
import { listenOnLoopback } from "./http";
import { signToken, TokenError, verifyToken } from "./jwt";
import { makeTestCertificate } from "./tls";

// The AI services on 127.0.0.1: the live conversation on the WebSocket /ws-v2 for the
// interview or the help role, strict about what the page sends (the query and its order,
// the token, the keys of every frame in order), with scripted answers: streamed pieces
// then the finished answer, generated code for coding questions, and the vision flow for
// screenshots. Every other HTTP request goes to the session operations of aiSessions.ts.
// Tests steer it in process (the returned object) or over POST /__control/<action>.

export type { AiRole };

export interface AiServiceOptions {
  role: AiRole;
  tls: { certPem: string; keyPem: string };
  /** 0 (default) picks a free port. */
  port?: number;
  /** Pause between streamed pieces, in ms (default 40). */
  pieceDelayMs?: number;
}

/** One frame the page sent, as parsed, with the connection it came on. */
export interface ReceivedFrame {
  connection: number;
  frame: Record<string, unknown>;
  keys: string[];
}

/** One upgrade request and what became of it. Never holds the token. */
export interface ConnectionRecord {
  index: number;
  /** Query keys in the order sent. */
  queryKeys: string[];
  sessionId: string | null;
  codingLanguage: string | null;
  /** "valid", or why the token was refused. */
  token: "valid" | "missing" | TokenError["reason"];
  accepted: boolean;
  /** The close code once the socket closed (from either side). */
  closeCode?: number;
  closeReason?: string;
}

export interface AiServiceFake {
  url: string;
  port: number;
  role: AiRole;
  frames(): ReceivedFrame[];
  connections(): ConnectionRecord[];
  /** Every way in which the page broke the protocol, in words. */
  violations(): string[];
  /** Closes every open socket with `code` (1011 by default), as a failing service. */
  closeAll(code?: number, reason?: string): void;
  /** Refuses the next `count` upgrades with 503 (Infinity: until told otherwise). */
  refuseUpgrades(count: number): void;
  /** Holds upgrades until released, so a page stays "connecting". */
  holdUpgrades(hold: boolean): void;
  /** Sends `text` as it stands (for example a frame that is not JSON) on every socket. */
  sendRaw(text: string): void;
  /** Sends a frame on every open socket. */
  send(frame: unknown): void;
  /** Lets the scripted answers wait until released (the page then shows the pieces). */
  holdAnswers(hold: boolean): void;
  reset(): void;
  close(): Promise<void>;
}

const ROLE_WORDS = {
  interview: {
    questionType: "Interviewer",
    startType: "ai_start",
    speaker: "AI",
    finishedType: "AI",
  },
  help: {
    questionType: "Others",
    startType: "others_ai_start",
    speaker: "OthersAI",
    finishedType: "OthersAIResponse",
  },
} as const;

const QUERY_ORDER = ["session_id", "coding_language", "token"];
const QUESTION_KEYS = ["message_type", "content_text", "content_image"];
const CLOSE_KEYS = ["message_type", "content_text", "action"];
const CONTROL_PREFIX = "/__control/";

/** The finished answer the fake gives to a question. */
export function scriptedAnswer(question: string): string {
  return `**Suggested answer:** you asked "${question.trim()}". Start with the outcome, then the details.`;
}

/** The generated code the interview role sends for questions that mention code. */
export function scriptedCode(question: string): string {
  return `Here is the code:\n\`\`\`javascript\n// ${question.trim()}\nfunction reverse(list) {\n  return [...list].reverse();\n}\n\`\`\``;
}

export const VISION_CAPTION = "code editor";
export const VISION_CONTENT =
  "The screenshot shows a function that reverses a list.";
export const VISION_ANSWER =
  "**Vision answer:** the function on screen reverses a list.";

/** Splits a text into a few pieces, as a model's stream would. */
function pieces(text: string): string[] {
  const size = Math.max(1, Math.ceil(text.length / 4));
  const out: string[] = [];
  for (let at = 0; at < text.length; at += size)
    out.push(text.slice(at, at + size));
  return out;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => resolve(Buffer.concat(chunks)));
    request.on("error", reject);
  });
}

function sendJson(response: ServerResponse, status: number, body: unknown) {
  response.writeHead(status, {
    "Content-Type": "application/json",
    "Access-Control-Allow-Origin": "*",
  });
  response.end(JSON.stringify(body ?? null));
}

function checkToken(value: string | null): ConnectionRecord["token"] {
  if (!value) return "missing";
  try {
    verifyToken(value);
    return "valid";
  } catch (error) {
    if (error instanceof TokenError) return error.reason;
    throw error;
  }
}

export async function startAiService(
  options: AiServiceOptions,
): Promise<AiServiceFake> {
  const words = ROLE_WORDS[options.role];
  const pieceDelay = options.pieceDelayMs ?? 40;
  let frames: ReceivedFrame[] = [];
  let connections: ConnectionRecord[] = [];
  let violations: string[] = [];
  let refuseCount = 0;
  let holdingUpgrades = false;
  let heldUpgrades: Array<() => void> = [];
  let holdingAnswers = false;
  let heldAnswers: Array<() => void> = [];
  const open = new Map<number, WebSocket>();
  const sockets = new Set<Socket>();

  const violation = (text: string) => violations.push(text);
  const wss = new WebSocketServer({ noServer: true });

  const answerGate = () =>
    holdingAnswers
      ? new Promise<void>((resolve) => heldAnswers.push(resolve))
      : Promise.resolve();

  async function stream(
    ws: WebSocket,
    startType: string,
    pieceFrame: (piece: string) => unknown,
    finished: unknown,
    text: string,
  ) {
    const sendFrame = (frame: unknown) => {
      if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(frame));
    };
    sendFrame({ type: startType });
    for (const piece of pieces(text)) {
      await sleep(pieceDelay);
      await answerGate();
      sendFrame(pieceFrame(piece));
    }
    await sleep(pieceDelay);
    sendFrame(finished);
  }

  async function answerQuestion(ws: WebSocket, question: string) {
    const answer = scriptedAnswer(question);
    await stream(
      ws,
      words.startType,
      (text) => ({ type: "ai_streaming", speaker_id: words.speaker, text }),
      { message_type: words.finishedType, content_text: answer },
      answer,
    );
    if (options.role === "interview" && /code/i.test(question)) {
      const send = (frame: unknown) =>
        ws.readyState === ws.OPEN && ws.send(JSON.stringify(frame));
      send({ type: "coding_ai_start" });
      await sleep(pieceDelay);
      send({ type: "coding_ai_response", text: scriptedCode(question) });
    }
  }

  async function answerImage(ws: WebSocket) {
    const send = (frame: unknown) =>
      ws.readyState === ws.OPEN && ws.send(JSON.stringify(frame));
    await sleep(pieceDelay);
    send({
      message_type: "ImageAnalysisResult",
      image_caption: VISION_CAPTION,
      image_content: VISION_CONTENT,
    });
    await stream(
      ws,
      "vision_ai_start",
      (text) => ({ type: "ai_response", speaker_id: "VisionAI", text }),
      { message_type: "VisionAI", content_text: VISION_ANSWER },
      VISION_ANSWER,
    );
  }

  function onFrame(index: number, ws: WebSocket, data: string) {
    let frame: unknown;
    try {
      frame = JSON.parse(data);
    } catch {
      violation(`connection ${index}: a frame that is not JSON`);
      return;
    }
    if (typeof frame !== "object" || frame === null || Array.isArray(frame)) {
      violation(`connection ${index}: a frame that is not an object`);
      return;
    }
    const record = frame as Record<string, unknown>;
    const keys = Object.keys(record);
    frames.push({ connection: index, frame: record, keys });
    const expectKeys = (expected: string[]) => {
      if (keys.join(",") !== expected.join(","))
        violation(
          `connection ${index}: keys ${keys.join(",")} instead of ${expected.join(",")}`,
        );
    };
    switch (record.message_type) {
      case words.questionType:
        expectKeys(QUESTION_KEYS);
        if (record.content_image !== "None")
          violation(`connection ${index}: a question with an image`);
        if (
          typeof record.content_text !== "string" ||
          !record.content_text.trim()
        )
          violation(`connection ${index}: a blank question`);
        void answerQuestion(ws, String(record.content_text ?? ""));
        return;
      case "Vision":
        expectKeys(QUESTION_KEYS);
        if (record.content_text !== "None")
          violation(`connection ${index}: a screenshot with a text`);
        if (
          typeof record.content_image !== "string" ||
          !/^[A-Za-z0-9+/]+={0,2}$/.test(record.content_image)
        )
          violation(`connection ${index}: the image is not bare base64`);
        void answerImage(ws);
        return;
      case "CloseConnection":
        expectKeys(CLOSE_KEYS);
        if (
          record.content_text !==
            "Frontend disconnecting - please close connection" ||
          record.action !== "close_session"
        )
          violation(`connection ${index}: a malformed close message`);
        return;
      default:
        violation(
          `connection ${index}: unknown message_type ${String(record.message_type)}`,
        );
    }
  }

  function accept(
    request: IncomingMessage,
    socket: Socket,
    head: Buffer,
    record: ConnectionRecord,
  ) {
    const refuse = (status: string) =>
      socket.end(
        `HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`,
      );
    if (record.token !== "valid") return refuse("401 Unauthorized");
    if (refuseCount > 0) {
      refuseCount -= 1;
      return refuse("503 Service Unavailable");
    }
    wss.handleUpgrade(request, socket, head, (ws) => {
      record.accepted = true;
      open.set(record.index, ws);
      ws.on("message", (data, isBinary) => {
        if (isBinary) violation(`connection ${record.index}: a binary frame`);
        onFrame(record.index, ws, data.toString());
      });
      ws.on("close", (code, reason) => {
        open.delete(record.index);
        record.closeCode = code;
        record.closeReason = reason.toString();
      });
    });
  }

  function onUpgrade(request: IncomingMessage, socket: Socket, head: Buffer) {
    // The raw query, so that its order and encoding are what the page sent.
    const url = new URL(request.url ?? "/", "https://127.0.0.1");
    const keys = [...url.searchParams.keys()];
    const record: ConnectionRecord = {
      index: connections.length,
      queryKeys: keys,
      sessionId: url.searchParams.get("session_id"),
      codingLanguage: url.searchParams.get("coding_language"),
      token: checkToken(url.searchParams.get("token")),
      accepted: false,
    };
    connections.push(record);
    if (url.pathname !== "/ws-v2")
      violation(`connection ${record.index}: path ${url.pathname}`);
    if (keys.join(",") !== QUERY_ORDER.join(","))
      violation(`connection ${record.index}: query keys ${keys.join(",")}`);
    if (holdingUpgrades)
      heldUpgrades.push(() => accept(request, socket, head, record));
    else accept(request, socket, head, record);
  }

  const fake: Omit<AiServiceFake, "url" | "port"> = {
    role: options.role,
    frames: () => frames.map((entry) => ({ ...entry })),
    connections: () => connections.map((entry) => ({ ...entry })),
    violations: () => [...violations],
    closeAll(code = 1011, reason = "Internal error") {
      for (const ws of open.values()) ws.close(code, reason);
    },
    refuseUpgrades(count) {
      refuseCount = count;
    },
    holdUpgrades(hold) {
      holdingUpgrades = hold;
      if (hold) return;
      const waiting = heldUpgrades;
      heldUpgrades = [];
      for (const release of waiting) release();
    },
    sendRaw(text) {
      for (const ws of open.values()) ws.send(text);
    },
    send(frame) {
      for (const ws of open.values()) ws.send(JSON.stringify(frame));
    },
    holdAnswers(hold) {
      holdingAnswers = hold;
      if (hold) return;
      const waiting = heldAnswers;
      heldAnswers = [];
      for (const release of waiting) release();
    },
    reset() {
      frames = [];
      connections = [];
      violations = [];
      refuseCount = 0;
      fake.holdUpgrades(false);
      fake.holdAnswers(false);
    },
    close: async () => {
      fake.holdAnswers(false);
      for (const ws of open.values()) ws.terminate();
      for (const socket of sockets) socket.destroy();
      wss.close();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };

  const controls: Record<string, (body: Record<string, unknown>) => unknown> = {
    received: () => ({
      frames: fake.frames(),
      connections: fake.connections(),
      violations: fake.violations(),
    }),
    close: (body) =>
      fake.closeAll(
        typeof body.code === "number" ? body.code : 1011,
        typeof body.reason === "string" ? body.reason : undefined,
      ),
    "refuse-upgrades": (body) =>
      fake.refuseUpgrades(
        body.count === "always" ? Infinity : Number(body.count ?? 1),
      ),
    "hold-upgrades": (body) => fake.holdUpgrades(body.hold !== false),
    "hold-answers": (body) => fake.holdAnswers(body.hold !== false),
    malformed: (body) =>
      fake.sendRaw(typeof body.text === "string" ? body.text : "not json"),
    send: (body) => fake.send(body.frame),
    reset: () => fake.reset(),
  };

  async function onRequest(request: IncomingMessage, response: ServerResponse) {
    if (request.method === "OPTIONS") {
      response.writeHead(204, {
        "Access-Control-Allow-Origin": request.headers.origin ?? "*",
        "Access-Control-Allow-Methods": "GET, POST, OPTIONS",
        "Access-Control-Allow-Headers":
          request.headers["access-control-request-headers"] ?? "*",
        "Access-Control-Max-Age": "600",
      });
      response.end();
      return;
    }
    const body = await readBody(request);
    const path = new URL(request.url ?? "/", "https://127.0.0.1").pathname;
    if (path.startsWith(CONTROL_PREFIX) && request.method === "POST") {
      const control = controls[path.slice(CONTROL_PREFIX.length)];
      if (!control)
        return sendJson(response, 404, { message: "Unknown control" });
      let input: Record<string, unknown>;
      try {
        input = body.length ? JSON.parse(body.toString("utf8")) : {};
      } catch {
        return sendJson(response, 400, { message: "The body is not JSON." });
      }
      return sendJson(response, 200, (await control(input)) ?? { ok: true });
    }
    if (handleAiSessionRequest(options.role, request, response, body)) return;
    sendJson(response, 404, {
      message: `No route for ${request.method} ${path}`,
    });
  }

  const server: Server = createServer(
    { cert: options.tls.certPem, key: options.tls.keyPem },
    (request, response) =>
      void onRequest(request, response).catch((error: unknown) =>
        sendJson(response, 500, {
          message: error instanceof Error ? error.message : String(error),
        }),
      ),
  );
  server.on("upgrade", onUpgrade);
  const port = await listenOnLoopback(server, sockets, options.port);
  return { ...fake, url: `https://127.0.0.1:${port}`, port };
}

/**
 * Run as a program (tsx aiService.ts), it starts both roles with a fresh certificate and
 * prints one JSON line: their addresses, the certificate file, and a user with an id
 * token that they accept. It runs until SIGTERM or SIGINT.
 */
async function main() {
  const cert = await makeTestCertificate();
  const interview = await startAiService({ role: "interview", tls: cert });
  const help = await startAiService({ role: "help", tls: cert });
  const userId = "live-user-1";
  console.log(
    JSON.stringify({
      interviewUrl: interview.url,
      helpUrl: help.url,
      certFile: cert.certFile,
      user: { userId, idToken: signToken({ sub: userId }) },
    }),
  );
  const stop = async () => {
    await Promise.all([interview.close(), help.close()]);
    await cert.dispose();
    process.exit(0);
  };
  process.once("SIGTERM", () => void stop());
  process.once("SIGINT", () => void stop());
}

if (
  process.argv[1] &&
  import.meta.url === pathToFileURL(process.argv[1]).href
) {
  void main();
}
