import type { IncomingMessage, ServerResponse } from "node:http";
import { checkUserToken } from "./jwt";

// The AI services' REST session operations (create, list, read one) for both
// roles. The AI-service fake hands every plain HTTP request to
// handleAiSessionRequest; test hooks live under /__sessions/ on the same server.
//
// Checks are strict so that a page sending parts or query parameters in the
// wrong order, or a malformed Authorization header, gets an error status.

export type AiRole = "interview" | "help";

export interface SessionEntry {
  session_id: string;
  module: string;
  timestamp: string;
}

export interface SessionMessage {
  sender: string;
  content: string;
  timestamp: string;
  metadata?: { job_title?: string; filename?: string };
}

export interface ReceivedPart {
  name: string;
  filename?: string;
  contentType?: string;
  size: number;
  /** Text parts only. */
  value?: string;
}

/** What the fake saw of one request; never holds the token itself. */
export interface ReceivedRequest {
  method: string;
  path: string;
  /** Query parameters in the order they were sent. */
  query: Array<[string, string]>;
  authorized: boolean;
  /** Why the Authorization header was refused, when it was. */
  authFailure?: string;
  parts?: ReceivedPart[];
  status: number;
}

interface CannedAnswer {
  status?: number;
  body?: unknown;
  /** Sends `body` as this type, as it is (a proxy's HTML page), instead of as JSON. */
  contentType?: string;
}

/** A body sent as it is, under its own content type. */
class RawBody {
  constructor(
    readonly type: string,
    readonly text: string,
  ) {}
}

function cannedAnswer(canned: CannedAnswer): [number, unknown] {
  const body = canned.contentType
    ? new RawBody(canned.contentType, String(canned.body ?? ""))
    : canned.body;
  return [canned.status ?? 200, body];
}

export const FIXTURE_SESSION_COUNT = 95;

const CONTROL_PREFIX = "/__sessions/";

const MODULE_OF: Record<AiRole, string> = {
  interview: "interviewee",
  help: "contextual_help",
};
const ID_PREFIX: Record<AiRole, string> = { interview: "iv", help: "ch" };
const LIST_KEYS: Record<AiRole, string[]> = {
  interview: ["user_id", "skip", "limit", "module"],
  help: ["user_id", "skip", "limit"],
};
const INTERVIEW_PARTS = [
  "resume_file",
  "resume_file_type",
  "job_title",
  "user_id",
];
const HELP_OPTIONAL_PARTS = ["file", "file_type", "usecase", "extra_context"];

class RoleState {
  received: ReceivedRequest[] = [];
  /** Sessions made through /init_server, newest first, per user. */
  created = new Map<string, SessionEntry[]>();
  createdDetails = new Map<string, SessionMessage[]>();
  /** Per-user size of the generated history (default FIXTURE_SESSION_COUNT). */
  fixtureCounts = new Map<string, number>();
  listAnswers = new Map<string, CannedAnswer>();
  detailAnswers = new Map<string, CannedAnswer>();
  /** Answers for the next /init_server calls, used once each. */
  initAnswers: CannedAnswer[] = [];
  nextIds: string[] = [];
  createdCount = 0;

  constructor(readonly role: AiRole) {}
}

// One state per fake server (keyed by role and listening port), so fakes started in
// the same process, one test after another, do not see each other's sessions.
const states = new Map<string, RoleState>();

function stateKey(role: AiRole, port: number | undefined): string {
  return `${role}:${port ?? 0}`;
}

function stateOf(role: AiRole, port: number | undefined): RoleState {
  const key = stateKey(role, port);
  let state = states.get(key);
  if (!state) {
    state = new RoleState(role);
    states.set(key, state);
  }
  return state;
}

/** Forgets everything received and every canned answer of every fake. */
export function resetAiSessions(): void {
  states.clear();
}

/** What the fake of `role` listening on `port` has received so far. */
export function receivedAiSessionRequests(
  role: AiRole,
  port: number,
): ReceivedRequest[] {
  return stateOf(role, port).received;
}

// ---- fixtures ---------------------------------------------------------------

const FIXTURE_START = Date.UTC(2026, 10, 30, 18, 0, 0);
const HOUR = 3_600_000;

function fixtureId(role: AiRole, index: number): string {
  return `${ID_PREFIX[role]}-${String(index).padStart(4, "0")}`;
}

function fixtureIndex(role: AiRole, sessionId: string): number | undefined {
  const match = new RegExp(`^${ID_PREFIX[role]}-(\\d{4})$`).exec(sessionId);
  return match ? Number(match[1]) : undefined;
}

/** The generated history: index 1 is the newest, one session every 7 hours. */
function fixtureEntry(role: AiRole, index: number): SessionEntry {
  return {
    session_id: fixtureId(role, index),
    module: MODULE_OF[role],
    timestamp: new Date(FIXTURE_START - (index - 1) * 7 * HOUR).toISOString(),
  };
}

function at(start: string, minutes: number): string {
  return new Date(Date.parse(start) + minutes * 60_000).toISOString();
}

function fixtureMessages(role: AiRole, index: number): SessionMessage[] {
  const start = fixtureEntry(role, index).timestamp;
  if (role === "interview") {
    return [
      {
        sender: "file",
        content: "Resume uploaded",
        timestamp: start,
        metadata: {
          job_title: `Backend Developer ${index}`,
          filename: "cv.pdf",
        },
      },
      {
        sender: "Interviewer",
        content: "Can you explain how a hash map handles collisions?",
        timestamp: at(start, 1),
      },
      {
        sender: "interview-ai",
        content:
          "A hash map resolves collisions by **chaining** or *open addressing*.\n\n```python\ntable = {}\ntable['key'] = 1\n```",
        timestamp: at(start, 2),
      },
      {
        sender: "Others",
        content: "What is the time complexity of a lookup?",
        timestamp: at(start, 3),
      },
      {
        sender: "interview-ai",
        content: "On average O(1); O(n) in the worst case.",
        timestamp: at(start, 4),
      },
      {
        sender: "Vision-Image-Analysis",
        content: "The screenshot shows a function that reverses a list.",
        timestamp: at(start, 5),
      },
    ];
  }
  return [
    {
      sender: "file",
      content: "Document uploaded",
      timestamp: start,
      metadata: { filename: "notes.md" },
    },
    {
      sender: "usecase",
      content: `Quarterly planning meeting ${index}`,
      timestamp: at(start, 1),
    },
    {
      sender: "Others",
      content: "Which milestones are at risk this quarter?",
      timestamp: at(start, 2),
    },
    {
      sender: "help-ai",
      content:
        "Two milestones are at risk:\n\n- the data migration\n- the audit",
      timestamp: at(start, 3),
    },
  ];
}

// ---- HTTP plumbing -----------------------------------------------------------

function sendJson(res: ServerResponse, status: number, body: unknown): void {
  if (!res.hasHeader("Access-Control-Allow-Origin")) {
    res.setHeader("Access-Control-Allow-Origin", "*");
  }
  res.statusCode = status;
  if (body instanceof RawBody) {
    res.setHeader("Content-Type", body.type);
    res.end(body.text);
    return;
  }
  res.setHeader("Content-Type", "application/json");
  res.end(body === undefined ? "null" : JSON.stringify(body));
}

function queryPairs(url: URL): Array<[string, string]> {
  return [...url.searchParams.entries()];
}

function isInteger(text: string | undefined): boolean {
  return text !== undefined && /^\d+$/.test(text);
}

interface MultipartPart {
  name: string;
  filename?: string;
  contentType?: string;
  data: Buffer;
}

/** Parses a multipart/form-data body, keeping the parts in the order sent. */
export function parseMultipart(
  contentType: string | undefined,
  body: Buffer,
): MultipartPart[] {
  const match = /^multipart\/form-data;.*\bboundary=("?)([^";]+)\1/i.exec(
    contentType ?? "",
  );
  if (!match) throw new Error("Content-Type is not multipart/form-data");
  const delimiter = Buffer.from(`--${match[2]}`);
  const parts: MultipartPart[] = [];
  let position = body.indexOf(delimiter);
  if (position < 0) throw new Error("No multipart boundary in the body");
  for (;;) {
    position += delimiter.length;
    if (body.subarray(position, position + 2).toString() === "--") break;
    if (body.subarray(position, position + 2).toString() !== "\r\n") {
      throw new Error("Malformed multipart boundary line");
    }
    const headerEnd = body.indexOf("\r\n\r\n", position);
    const next = body.indexOf(Buffer.from(`\r\n--${match[2]}`), position);
    if (headerEnd < 0 || next < 0 || headerEnd > next) {
      throw new Error("Malformed multipart part");
    }
    const headers = body.subarray(position + 2, headerEnd).toString("utf8");
    const disposition = /content-disposition:\s*form-data;([^\r\n]*)/i.exec(
      headers,
    );
    const name = disposition && /\bname="([^"]*)"/.exec(disposition[1]);
    if (!name) throw new Error("Multipart part without a name");
    const filename = /\bfilename="([^"]*)"/.exec(disposition[1]);
    const type = /content-type:\s*([^\r\n]+)/i.exec(headers);
    parts.push({
      name: name[1],
      filename: filename?.[1],
      contentType: type?.[1].trim(),
      data: body.subarray(headerEnd + 4, next),
    });
    position = next + 2;
  }
  return parts;
}

function describeParts(parts: MultipartPart[]): ReceivedPart[] {
  return parts.map((part) => ({
    name: part.name,
    filename: part.filename,
    contentType: part.contentType,
    size: part.data.length,
    value: part.filename === undefined ? part.data.toString("utf8") : undefined,
  }));
}

/** Why the parts do not form a valid create request, or null when they do. */
function partOrderProblem(role: AiRole, parts: MultipartPart[]): string | null {
  const names = parts.map((part) => part.name);
  const fileName = role === "interview" ? "resume_file" : "file";
  const filePart = parts.find((part) => part.name === fileName);
  if (filePart && filePart.filename === undefined) {
    return `${fileName} must be a file part`;
  }
  const textPart = parts.find(
    (part) => part.name !== fileName && part.filename !== undefined,
  );
  if (textPart) return `${textPart.name} must be a text part`;
  if (role === "interview") {
    return names.join(",") === INTERVIEW_PARTS.join(",")
      ? null
      : `expected parts ${INTERVIEW_PARTS.join(",")}, got ${names.join(",")}`;
  }
  if (names[names.length - 1] !== "user_id") return "user_id must come last";
  const optional = names.slice(0, -1);
  let cursor = -1;
  for (const name of optional) {
    const place = HELP_OPTIONAL_PARTS.indexOf(name);
    if (place <= cursor) return `unexpected or misplaced part ${name}`;
    cursor = place;
  }
  if (optional.includes("file") !== optional.includes("file_type")) {
    return "file and file_type go together";
  }
  return null;
}

// ---- operations --------------------------------------------------------------

function initServer(
  state: RoleState,
  req: IncomingMessage,
  body: Buffer,
  record: ReceivedRequest,
): [number, unknown] {
  let parts: MultipartPart[];
  try {
    parts = parseMultipart(req.headers["content-type"], body);
  } catch (error) {
    return [422, { detail: (error as Error).message }];
  }
  record.parts = describeParts(parts);
  const problem = partOrderProblem(state.role, parts);
  if (problem) return [422, { detail: problem }];

  const canned = state.initAnswers.shift();
  if (canned) return cannedAnswer(canned);

  const text = (name: string) =>
    parts.find((part) => part.name === name)?.data.toString("utf8");
  const userId = text("user_id") ?? "";
  state.createdCount += 1;
  const sessionId =
    state.nextIds.shift() ??
    `${ID_PREFIX[state.role]}-new-${String(state.createdCount)}`;
  const timestamp = new Date().toISOString();
  const file = parts.find((part) => part.filename !== undefined);
  const messages: SessionMessage[] = [];
  if (file) {
    messages.push({
      sender: "file",
      content: "File uploaded",
      timestamp,
      metadata: { job_title: text("job_title"), filename: file.filename },
    });
  }
  const usecase = text("usecase");
  if (usecase)
    messages.push({ sender: "usecase", content: usecase, timestamp });
  state.createdDetails.set(sessionId, messages);
  state.created.set(userId, [
    { session_id: sessionId, module: MODULE_OF[state.role], timestamp },
    ...(state.created.get(userId) ?? []),
  ]);
  return [200, { session_id: sessionId }];
}

function listSessions(state: RoleState, url: URL): [number, unknown] {
  const keys = queryPairs(url).map(([key]) => key);
  const expected = LIST_KEYS[state.role];
  if (keys.join(",") !== expected.join(",")) {
    return [
      422,
      { detail: `expected query ${expected.join(",")}, got ${keys.join(",")}` },
    ];
  }
  const params = url.searchParams;
  if (state.role === "interview" && params.get("module") !== "interviewee") {
    return [422, { detail: "module must be interviewee" }];
  }
  const skipText = params.get("skip") ?? undefined;
  const limitText = params.get("limit") ?? undefined;
  if (!isInteger(skipText) || !isInteger(limitText)) {
    return [422, { detail: "skip and limit must be integers" }];
  }
  const userId = params.get("user_id") ?? "";
  const canned = state.listAnswers.get(userId);
  if (canned) return cannedAnswer(canned);

  const skip = Number(skipText);
  const limit = Number(limitText);
  const created = state.created.get(userId) ?? [];
  const fixtureCount = state.fixtureCounts.get(userId) ?? FIXTURE_SESSION_COUNT;
  const total = created.length + fixtureCount;
  const sessions: SessionEntry[] = [];
  for (let i = skip; i < Math.min(total, skip + limit); i += 1) {
    sessions.push(
      i < created.length
        ? created[i]
        : fixtureEntry(state.role, i - created.length + 1),
    );
  }
  return [200, { sessions, total_sessions: total }];
}

function readSession(state: RoleState, url: URL): [number, unknown] {
  const keys = queryPairs(url).map(([key]) => key);
  if (keys.join(",") !== "session_id") {
    return [
      422,
      { detail: `expected query session_id, got ${keys.join(",")}` },
    ];
  }
  const sessionId = url.searchParams.get("session_id") ?? "";
  const canned = state.detailAnswers.get(sessionId);
  if (canned) return cannedAnswer(canned);
  const created = state.createdDetails.get(sessionId);
  if (created) return [200, { messages: created }];
  const index = fixtureIndex(state.role, sessionId);
  if (index === undefined || index < 1) {
    return [404, { detail: "Session not found" }];
  }
  return [200, { messages: fixtureMessages(state.role, index) }];
}

// ---- test hooks -----------------------------------------------------------------

interface ControlBody {
  user_id?: string;
  session_id?: string;
  count?: number;
  status?: number;
  body?: unknown;
  contentType?: string;
  ids?: string[];
}

function control(
  state: RoleState,
  key: string,
  action: string,
  method: string,
  body: Buffer,
): [number, unknown] {
  if (action === "received" && method === "GET") {
    return [200, state.received];
  }
  if (method !== "POST") return [405, { detail: "POST expected" }];
  let input: ControlBody;
  try {
    input = body.length
      ? (JSON.parse(body.toString("utf8")) as ControlBody)
      : {};
  } catch {
    return [400, { detail: "body must be JSON" }];
  }
  switch (action) {
    case "reset":
      states.delete(key);
      return [200, { ok: true }];
    case "history":
      // {user_id, count}: the size of the generated history of one user.
      if (!input.user_id || !Number.isInteger(input.count)) break;
      state.fixtureCounts.set(input.user_id, input.count as number);
      return [200, { ok: true }];
    case "list-answer":
      // {user_id, status?, body?, contentType?}: a fixed list answer for one user.
      if (!input.user_id) break;
      state.listAnswers.set(input.user_id, input);
      return [200, { ok: true }];
    case "details-answer":
      if (!input.session_id) break;
      state.detailAnswers.set(input.session_id, input);
      return [200, { ok: true }];
    case "init-answer":
      // {status?, body?}: the answer of the next /init_server call only.
      state.initAnswers.push(input);
      return [200, { ok: true }];
    case "next-ids":
      state.nextIds.push(...(input.ids ?? []));
      return [200, { ok: true }];
  }
  return [400, { detail: `bad control ${action}` }];
}

/**
 * Runs a test hook directly, for tests in the fake's own process. Same actions and
 * bodies as POST /__sessions/<action>; throws when the hook refuses.
 */
export function aiSessionControl(
  role: AiRole,
  port: number,
  action: string,
  body: Record<string, unknown> = {},
): unknown {
  const [status, answer] = control(
    stateOf(role, port),
    stateKey(role, port),
    action,
    "POST",
    Buffer.from(JSON.stringify(body)),
  );
  if (status !== 200) throw new Error(`${action}: ${JSON.stringify(answer)}`);
  return answer;
}

/**
 * Answers the session operations and the /__sessions/ hooks of one role.
 * Returns false for anything else (the caller answers it).
 */
export function handleAiSessionRequest(
  role: AiRole,
  req: IncomingMessage,
  res: ServerResponse,
  body: Buffer,
): boolean {
  const url = new URL(req.url ?? "/", "http://127.0.0.1");
  const method = req.method ?? "GET";
  const port = req.socket.localPort;
  const state = stateOf(role, port);

  if (url.pathname.startsWith(CONTROL_PREFIX)) {
    const [status, answer] = control(
      state,
      stateKey(role, port),
      url.pathname.slice(CONTROL_PREFIX.length),
      method,
      body,
    );
    sendJson(res, status, answer);
    return true;
  }

  const operations: Record<string, string> = {
    "/init_server": "POST",
    "/get_session_ids_by_user_id": "GET",
    "/get_session_by_id": "GET",
  };
  if (operations[url.pathname] !== method) return false;

  answerOperation(state, url, req, res, body);
  return true;
}

function answerOperation(
  state: RoleState,
  url: URL,
  req: IncomingMessage,
  res: ServerResponse,
  body: Buffer,
): void {
  const check = checkUserToken(req.headers);
  const record: ReceivedRequest = {
    method: req.method ?? "GET",
    path: url.pathname,
    query: queryPairs(url),
    authorized: check.ok,
    authFailure: check.ok ? undefined : check.reason,
    status: 0,
  };
  state.received.push(record);

  let status: number;
  let answer: unknown;
  if (!record.authorized) {
    [status, answer] = [401, { detail: "Unauthorized" }];
  } else if (url.pathname === "/init_server") {
    [status, answer] = initServer(state, req, body, record);
  } else if (url.pathname === "/get_session_ids_by_user_id") {
    [status, answer] = listSessions(state, url);
  } else {
    [status, answer] = readSession(state, url);
  }
  record.status = status;
  sendJson(res, status, answer);
}
