import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  HELP_VOCABULARY,
  INTERVIEW_VOCABULARY,
  socketAddress,
  type ServiceVocabulary,
} from "@/hooks/live/aiSocket.types";
import {
  LiveSocketClient,
  type LiveSocketOptions,
} from "@/hooks/live/LiveSocketClient";
import { FakeSocket } from "@/tests/support/fakeSocket";
import { makeJwt, nowSeconds } from "@/tests/support/jwtFixtures";

const TOKEN = makeJwt({ exp: nowSeconds() + 3600, sub: "first" });
const RENEWED = makeJwt({ exp: nowSeconds() + 7200, sub: "renewed" });

const last = () => FakeSocket.made[FakeSocket.made.length - 1];

/** The page's renewal as the client sees it: each call resolves with RENEWED. */
const renewal = vi.fn(async () => RENEWED);

function makeClient(
  vocabulary: ServiceVocabulary = INTERVIEW_VOCABULARY,
  options: Partial<LiveSocketOptions> = {},
  token: string | null | (() => string) = TOKEN,
) {
  return new LiveSocketClient(
    vocabulary,
    {
      serviceUrl: () => "https://ai.example.test:8443/base",
      idToken: () =>
        (typeof token === "function" ? token() : token) ?? undefined,
      renewIdToken: renewal,
      createSocket: (address) =>
        new FakeSocket(address) as unknown as WebSocket,
    },
    { sessionId: "s-1", codingLanguage: "python", ...options },
  );
}

function connected(vocabulary?: ServiceVocabulary, options = {}) {
  const client = makeClient(vocabulary, options);
  client.connect();
  last().open();
  return { client, socket: last() };
}

let logs: unknown[][];
beforeEach(() => {
  FakeSocket.made = [];
  renewal.mockReset();
  renewal.mockImplementation(async () => RENEWED);
  logs = [];
  for (const level of ["log", "error"] as const)
    vi.spyOn(console, level).mockImplementation((...args) => {
      logs.push(args);
    });
});
afterEach(() => {
  // Nothing the client writes may carry the token or the address that holds it.
  for (const token of [TOKEN, RENEWED])
    expect(JSON.stringify(logs)).not.toContain(token.split(".")[1]);
});

describe("address", () => {
  it("uses the service's host with wss, /ws-v2 and the query in order", () => {
    const client = makeClient();
    client.connect();
    expect(last().url).toBe(
      `wss://ai.example.test:8443/ws-v2?session_id=s-1&coding_language=python&token=${TOKEN}`,
    );
  });

  it("percent-encodes the values so a session id cannot add parameters", () => {
    const url = new URL(
      socketAddress("https://h.test", "a&token=x#y", "c++", "t=1"),
    );
    expect([...url.searchParams.entries()]).toEqual([
      ["session_id", "a&token=x#y"],
      ["coding_language", "c++"],
      ["token", "t=1"],
    ]);
    expect(socketAddress("http://h.test:80", "s", "js", "t")).toMatch(
      /^wss:\/\/h\.test\/ws-v2\?/,
    );
  });
});

describe("connect", () => {
  it.each([
    ["no session id", { sessionId: "" }, TOKEN, "Session ID is required"],
    ["no id token", {}, null, "User Token is required"],
  ])("refuses with %s", (_, options, token, error) => {
    const client = makeClient(INTERVIEW_VOCABULARY, options, token);
    client.connect();
    expect(FakeSocket.made).toHaveLength(0);
    expect(client.getState()).toMatchObject({ error, isConnecting: false });
  });

  it("reports a socket that cannot be made, naming no address", () => {
    const client = new LiveSocketClient(
      INTERVIEW_VOCABULARY,
      {
        serviceUrl: () => "https://h.test",
        idToken: () => TOKEN,
        renewIdToken: renewal,
        createSocket: (address) => {
          throw new SyntaxError(`The URL '${address}' is invalid`);
        },
      },
      { sessionId: "s", codingLanguage: "js" },
    );
    client.connect();
    expect(client.getState()).toMatchObject({
      error: "Failed to establish connection",
      isConnecting: false,
    });
  });

  it("goes connecting, then open; a second connect makes no second socket", () => {
    const client = makeClient();
    client.connect();
    expect(client.getState()).toMatchObject({
      isConnecting: true,
      isConnected: false,
    });
    client.connect();
    last().open();
    client.connect();
    expect(FakeSocket.made).toHaveLength(1);
    expect(client.getState()).toMatchObject({
      isConnecting: false,
      isConnected: true,
      error: null,
    });
    expect(logs).toContainEqual(["WEBSOCKET ALREADY OPEN"]);
  });
});

describe("sending", () => {
  it("sends questions and screenshots with their keys in order and numbers every record from one sequence", () => {
    const analyses: unknown[] = [];
    const { client, socket } = connected(INTERVIEW_VOCABULARY, {
      onImageAnalysis: (a: unknown) => analyses.push(a),
    });
    expect(client.sendTextMessage("  Why Rust? ")).toBe(true);
    socket.receive({
      message_type: "ImageAnalysisResult",
      image_caption: "cap",
      image_content: "desc",
    });
    socket.receive({ message_type: "AI", content_text: "answer" });
    socket.receive({ type: "coding_ai_response", text: "```js\nx\n```" });
    expect(client.sendImageMessage("data:image/png;base64,AAAA")).toBe(true);

    expect(socket.sent).toEqual([
      '{"message_type":"Interviewer","content_text":"  Why Rust? ","content_image":"None"}',
      '{"message_type":"Vision","content_text":"None","content_image":"AAAA"}',
    ]);
    const state = client.getState();
    expect(state.messages.map((m) => [m.id, m.type, m.content])).toEqual([
      [1, "user_text", "  Why Rust? "],
      [5, "user_image", "data:image/png;base64,AAAA"],
    ]);
    expect(analyses).toMatchObject([
      { id: 2, type: "image_analysis", caption: "cap", content: "desc" },
    ]);
    expect(state.aiMessages).toMatchObject([
      { id: 3, type: "ai_response", content: "answer" },
    ]);
    expect(state.codeMessages).toMatchObject([
      { id: 4, type: "coding_ai_response", text: "```js\nx\n```" },
    ]);
  });

  it("the help client asks as Others", () => {
    const { client, socket } = connected(HELP_VOCABULARY);
    client.sendTextMessage("hi");
    expect(socket.frames()[0].message_type).toBe("Others");
  });

  it.each([
    ["not open", "text", "q", false, "Not connected to server"],
    ["blank question", "text", "   ", true, "Message cannot be empty"],
    ["empty image", "image", "", true, "Image data is required"],
  ] as const)("refuses a send when %s", (_, kind, content, open, error) => {
    const client = makeClient();
    client.connect();
    if (open) last().open();
    const sent =
      kind === "text"
        ? client.sendTextMessage(content)
        : client.sendImageMessage(content);
    expect(sent).toBe(false);
    expect(client.getState().error).toBe(error);
    expect(last().sent).toEqual([]);
    expect(client.getState().messages).toEqual([]);
  });

  it("a send that throws reports it; a later good send clears the error", () => {
    const { client, socket } = connected();
    socket.throwOnSend = true;
    expect(client.sendTextMessage("q")).toBe(false);
    expect(client.getState().error).toBe("Failed to send message");
    expect(client.sendImageMessage("AAAA")).toBe(false);
    expect(client.getState().error).toBe("Failed to send image");
    socket.throwOnSend = false;
    expect(client.sendTextMessage("q")).toBe(true);
    expect(client.getState().error).toBeNull();
  });
});

describe("receiving", () => {
  type Step = { frame: unknown; interview: object; help: object };
  const streaming = (text: string) => ({
    aiStreamingMessage: text,
    isAiStreaming: true,
  });
  // Each row is applied after the rows before it, to both clients.
  const steps: Array<[string, Step]> = [
    [
      "interview start",
      {
        frame: { type: "ai_start" },
        interview: streaming(""),
        help: { isAiStreaming: false },
      },
    ],
    [
      "help start",
      {
        frame: { type: "others_ai_start" },
        interview: streaming(""),
        help: streaming(""),
      },
    ],
    [
      "piece from AI",
      {
        frame: { type: "ai_streaming", speaker_id: "AI", text: "Hel" },
        interview: streaming("Hel"),
        help: streaming(""),
      },
    ],
    [
      "piece from OthersAI",
      {
        frame: { type: "ai_streaming", speaker_id: "OthersAI", text: "Oth" },
        interview: streaming("Hel"),
        help: streaming("Oth"),
      },
    ],
    [
      "type wins over message_type",
      {
        frame: {
          type: "ai_streaming",
          speaker_id: "AI",
          text: "lo",
          message_type: "AI",
          content_text: "no",
        },
        interview: { ...streaming("Hello"), aiMessages: [] },
        help: { ...streaming("Oth"), aiMessages: [] },
      },
    ],
    [
      "unknown type, array, object without keys",
      {
        frame: { type: "whatever", text: "x" },
        interview: streaming("Hello"),
        help: streaming("Oth"),
      },
    ],
    [
      "finished interview answer",
      {
        frame: { message_type: "AI", content_text: "Hello world" },
        interview: {
          aiStreamingMessage: "",
          isAiStreaming: false,
          aiMessages: [
            expect.objectContaining({
              type: "ai_response",
              content: "Hello world",
            }),
          ],
        },
        help: { ...streaming("Oth"), aiMessages: [] },
      },
    ],
    [
      "finished help answer",
      {
        frame: { message_type: "OthersAIResponse", content_text: "Other" },
        interview: { aiMessages: [expect.anything()] },
        help: {
          aiStreamingMessage: "",
          isAiStreaming: false,
          aiMessages: [expect.objectContaining({ content: "Other" })],
        },
      },
    ],
    [
      "vision start and pieces",
      {
        frame: { type: "vision_ai_start" },
        interview: streaming(""),
        help: streaming(""),
      },
    ],
    [
      "vision piece",
      {
        frame: { type: "ai_response", speaker_id: "VisionAI", text: "Vis" },
        interview: streaming("Vis"),
        help: streaming("Vis"),
      },
    ],
    [
      "ai_response from another speaker",
      {
        frame: { type: "ai_response", speaker_id: "AI", text: "zzz" },
        interview: streaming("Vis"),
        help: streaming("Vis"),
      },
    ],
    [
      "coding start",
      {
        frame: { type: "coding_ai_start" },
        interview: { ...streaming("Vis"), codeMessages: [] },
        help: streaming("Vis"),
      },
    ],
    [
      "code",
      {
        frame: { type: "coding_ai_response", text: "code" },
        interview: {
          codeMessages: [expect.objectContaining({ text: "code" })],
        },
        help: { codeMessages: [] },
      },
    ],
    [
      "finished vision answer",
      {
        frame: { message_type: "VisionAI", content_text: "Seen" },
        interview: {
          isAiStreaming: false,
          aiStreamingMessage: "",
          aiMessages: [
            expect.anything(),
            expect.objectContaining({
              type: "vision_response",
              content: "Seen",
            }),
          ],
        },
        help: {
          aiMessages: [
            expect.anything(),
            expect.objectContaining({
              type: "vision_response",
              content: "Seen",
            }),
          ],
        },
      },
    ],
  ];

  it("applies the frames in order, each client with its own vocabulary", () => {
    const interview = connected(INTERVIEW_VOCABULARY);
    const help = connected(HELP_VOCABULARY);
    for (const [name, step] of steps) {
      interview.socket.receive(step.frame);
      help.socket.receive(step.frame);
      expect(interview.client.getState(), `interview: ${name}`).toMatchObject(
        step.interview,
      );
      expect(help.client.getState(), `help: ${name}`).toMatchObject(step.help);
    }
    expect(interview.client.getState().error).toBeNull();
  });

  it.each([
    ["not JSON", "{oops"],
    ["a JSON text", '"text"'],
    ["a number", "42"],
    ["null", "null"],
  ])(
    "a frame that is %s sets the parse error and keeps the connection until the next good frame",
    (_, raw) => {
      const { client, socket } = connected();
      socket.receive(raw);
      expect(client.getState()).toMatchObject({
        error: "Failed to parse server response",
        isConnected: true,
      });
      socket.receive({ type: "ai_start" });
      expect(client.getState()).toMatchObject({
        isAiStreaming: true,
        error: null,
      });
    },
  );

  // A frame of a known kind without a field it needs, or with one of another type:
  // nothing changes (no empty answer, no empty code), and the connection stays.
  it.each([
    ["a piece without text", { type: "ai_streaming", speaker_id: "AI" }],
    [
      "a piece with a number",
      { type: "ai_streaming", speaker_id: "AI", text: 7 },
    ],
    ["a vision piece without speaker", { type: "ai_response", text: "x" }],
    ["code without text", { type: "coding_ai_response" }],
    ["an answer without content", { message_type: "AI" }],
    [
      "an answer holding an object",
      { message_type: "VisionAI", content_text: {} },
    ],
    [
      "an analysis without caption",
      { message_type: "ImageAnalysisResult", image_content: "d" },
    ],
  ])("%s is unreadable and changes nothing", (_, frame) => {
    const analyses: unknown[] = [];
    const { client, socket } = connected(INTERVIEW_VOCABULARY, {
      onImageAnalysis: (a: unknown) => analyses.push(a),
    });
    socket.receive({ type: "ai_start" });
    socket.receive({ type: "ai_streaming", speaker_id: "AI", text: "Hi" });
    const before = client.getState();
    socket.receive(frame);
    expect(client.getState()).toEqual({
      ...before,
      error: "The AI service sent an answer the app cannot read.",
    });
    expect(analyses).toEqual([]);
    // The answer goes on, and its next good frame takes the error away.
    socket.receive({ message_type: "AI", content_text: "Hi there" });
    expect(client.getState()).toMatchObject({
      error: null,
      aiMessages: [expect.objectContaining({ content: "Hi there" })],
    });
  });

  it("extra fields pass, and kinds the page does not know are ignored whatever they hold", () => {
    const { client, socket } = connected();
    socket.receive({ type: "ai_start", session: 4, meta: { a: 1 } });
    socket.receive({ type: "ai_streaming", speaker_id: "AI", text: "A", n: 1 });
    socket.receive({ type: "heartbeat", text: 42 });
    socket.receive({ type: 5, message_type: "AI" });
    socket.receive({ message_type: "Status", content_text: null });
    expect(client.getState()).toMatchObject({
      error: null,
      aiStreamingMessage: "A",
      aiMessages: [],
    });
  });

  it("a good frame clears the error of a send", () => {
    const { client, socket } = connected();
    client.sendTextMessage("  ");
    expect(client.getState().error).toBe("Message cannot be empty");
    socket.receive({ type: "ai_start" });
    expect(client.getState().error).toBeNull();
  });

  it("an array is ignored like an object without either key", () => {
    const { client, socket } = connected();
    socket.receive([{ type: "ai_start" }]);
    expect(client.getState()).toMatchObject({
      error: null,
      isAiStreaming: false,
    });
  });

  it("a question sent while streaming clears the streamed text", () => {
    const { client, socket } = connected();
    socket.receive({ type: "ai_start" });
    socket.receive({ type: "ai_streaming", speaker_id: "AI", text: "partial" });
    client.sendTextMessage("next");
    expect(client.getState().aiStreamingMessage).toBe("");
  });
});

describe("disconnect and reconnection", () => {
  beforeEach(() => vi.useFakeTimers());

  it("retries a lost connection after 2, 4 and 6 s, then gives up", () => {
    const { client, socket } = connected();
    socket.lose(1011);
    for (const [waitMs, attempt] of [
      [2000, 1],
      [4000, 2],
      [6000, 3],
    ]) {
      vi.advanceTimersByTime(waitMs - 1);
      expect(FakeSocket.made).toHaveLength(attempt);
      vi.advanceTimersByTime(1);
      expect(FakeSocket.made).toHaveLength(attempt + 1);
      last().fail();
    }
    expect(client.getState().error).toBe("Max reconnect attempts reached");
    vi.advanceTimersByTime(60_000);
    expect(FakeSocket.made).toHaveLength(4);

    // After giving up a new connect is not retried: the count stays at the maximum.
    client.connect();
    last().fail();
    expect(client.getState().error).toBe("Max reconnect attempts reached");
    vi.advanceTimersByTime(60_000);
    expect(FakeSocket.made).toHaveLength(5);
  });

  it("a connection that opens resets the count", () => {
    const { client, socket } = connected();
    socket.lose(1011);
    vi.advanceTimersByTime(2000);
    last().fail();
    vi.advanceTimersByTime(4000);
    last().open();
    expect(client.getState()).toMatchObject({ isConnected: true, error: null });
    last().lose(1006);
    vi.advanceTimersByTime(2000);
    expect(FakeSocket.made).toHaveLength(4);
  });

  it("a close with 1000 from the service is not retried and is reported", () => {
    const { client, socket } = connected();
    socket.lose(1000);
    vi.advanceTimersByTime(10_000);
    expect(FakeSocket.made).toHaveLength(1);
    expect(client.getState()).toMatchObject({
      isConnected: false,
      error: "The service closed the connection",
    });
    // A new connect starts afresh.
    client.connect();
    expect(client.getState().error).toBeNull();
  });

  it("disconnect on an open socket sends the close message, closes with 1000 and cancels a retry", () => {
    const { client, socket } = connected();
    socket.receive({ type: "ai_start" });
    client.disconnect();
    expect(socket.sent).toEqual([
      '{"message_type":"CloseConnection","content_text":"Frontend disconnecting - please close connection","action":"close_session"}',
    ]);
    expect(socket.closedWith).toEqual([1000, "Manual disconnect"]);
    expect(client.getState()).toMatchObject({
      isConnected: false,
      isAiStreaming: false,
    });
    socket.lose(1006); // the socket let go of: its late close changes nothing
    vi.advanceTimersByTime(10_000);
    expect(FakeSocket.made).toHaveLength(1);
  });

  it("disconnect while connecting sends nothing and ignores a late open", () => {
    const client = makeClient();
    client.connect();
    const socket = last();
    client.disconnect();
    expect(socket.sent).toEqual([]);
    socket.open();
    expect(client.getState()).toMatchObject({
      isConnected: false,
      isConnecting: false,
    });
  });

  it("disconnect during the wait cancels the pending retry", () => {
    const { client, socket } = connected();
    socket.lose(1011);
    client.disconnect();
    vi.advanceTimersByTime(10_000);
    expect(FakeSocket.made).toHaveLength(1);
  });

  it("a quick Stop and Start: the old socket's late close does not touch the new one", () => {
    const { client, socket } = connected();
    client.disconnect();
    client.connect();
    const fresh = last();
    fresh.open();
    socket.lose(1006);
    expect(client.getState().isConnected).toBe(true);
    vi.advanceTimersByTime(10_000);
    expect(FakeSocket.made).toHaveLength(2);
  });
});

describe("the id token at connect", () => {
  const tokenOf = (socket: FakeSocket) =>
    new URL(socket.url).searchParams.get("token");

  it.each([
    ["a token good for an hour", TOKEN, false],
    ["an expired token", makeJwt({ exp: nowSeconds() - 60 }), true],
    ["a token about to expire", makeJwt({ exp: nowSeconds() + 30 }), true],
    ["a token that is not a JWT", "not-a-jwt", true],
  ])("%s: renewed first = %s", async (_, token, renews) => {
    const client = makeClient(INTERVIEW_VOCABULARY, {}, token);
    client.connect();
    expect(client.getState()).toMatchObject({
      isConnecting: true,
      error: null,
    });
    await vi.waitFor(() => expect(FakeSocket.made).toHaveLength(1));
    expect(renewal).toHaveBeenCalledTimes(renews ? 1 : 0);
    expect(tokenOf(last())).toBe(renews ? RENEWED : token);
    // A second connect while renewing makes no second socket.
    client.connect();
    await Promise.resolve();
    expect(FakeSocket.made).toHaveLength(1);
  });

  it("a failed renewal makes no socket and reports it; a later connect tries again", async () => {
    const client = makeClient(INTERVIEW_VOCABULARY, {}, "expired");
    renewal.mockRejectedValueOnce(new Error("provider down"));
    client.connect();
    await vi.waitFor(() =>
      expect(client.getState()).toMatchObject({
        error: "Failed to renew the sign-in",
        isConnecting: false,
      }),
    );
    expect(FakeSocket.made).toHaveLength(0);
    client.connect();
    await vi.waitFor(() => expect(FakeSocket.made).toHaveLength(1));
  });

  it("disconnect while renewing: the renewed token opens nothing", async () => {
    let release!: (token: string) => void;
    renewal.mockImplementationOnce(
      () => new Promise<string>((resolve) => (release = resolve)),
    );
    const client = makeClient(INTERVIEW_VOCABULARY, {}, "expired");
    client.connect();
    client.disconnect();
    release(RENEWED);
    await Promise.resolve();
    expect(FakeSocket.made).toHaveLength(0);
    expect(client.getState().isConnecting).toBe(false);
  });

  it("a reconnection after the token expired renews it first", async () => {
    vi.useFakeTimers();
    let token = TOKEN;
    const client = makeClient(INTERVIEW_VOCABULARY, {}, () => token);
    client.connect();
    last().open();
    token = makeJwt({ exp: nowSeconds() - 1 });
    last().lose(1011);
    await vi.advanceTimersByTimeAsync(2000);
    expect(renewal).toHaveBeenCalledTimes(1);
    expect(FakeSocket.made.map(tokenOf)).toEqual([TOKEN, RENEWED]);
    last().open();
    expect(client.getState()).toMatchObject({ isConnected: true, error: null });
    vi.useRealTimers();
  });
});
