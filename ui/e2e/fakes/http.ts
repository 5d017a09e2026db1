import { createServer, request as httpsRequest } from "node:https";
import type {
  IncomingHttpHeaders,
  IncomingMessage,
  ServerResponse,
} from "node:http";
import type { Server } from "node:https";
import type { AddressInfo, Socket } from "node:net";

// Small HTTPS servers for the page's fake services, on 127.0.0.1 only. Requests are routed
// by method and path; tests in another process steer a fake through POST /__control/<action>
// with a JSON body and get JSON back.

export interface FakeRequest {
  method: string;
  /** The path without the query. */
  path: string;
  query: URLSearchParams;
  headers: IncomingHttpHeaders;
  rawBody: Buffer;
  /** The body parsed as JSON; throws BadRequest when it isn't JSON. */
  json(): unknown;
  /** Adds fields to this request's log entry. Never put secrets here. */
  note(details: Record<string, unknown>): void;
}

export interface FakeResponse {
  status?: number;
  headers?: Record<string, string>;
  /** Objects and arrays are sent as JSON; strings and Buffers as they are. */
  body?: unknown;
}

export type RouteHandler = (
  request: FakeRequest,
) => FakeResponse | Promise<FakeResponse>;

export type ControlHandler = (body: unknown) => unknown;

export interface LogEntry {
  method: string;
  path: string;
  status: number;
  at: string;
  [detail: string]: unknown;
}

/** up: normal; drop: connections are cut as they arrive; hang: requests get no answer. */
export type Reachability = "up" | "drop" | "hang";

export interface FakeServer {
  url: string;
  port: number;
  /** The underlying server, e.g. for WebSocket upgrades. */
  server: Server;
  route(method: string, path: string | RegExp, handler: RouteHandler): void;
  control(action: string, handler: ControlHandler): void;
  log(): LogEntry[];
  clearLog(): void;
  setReachability(mode: Reachability): void;
  /** The next `count` requests to `path` are answered with `status` (and `body`). */
  failNext(path: string, status: number, count?: number, body?: unknown): void;
  close(): Promise<void>;
}

export interface FakeServerOptions {
  tls: { certPem: string; keyPem: string };
  /** 0 (default) picks a free port. */
  port?: number;
}

/** Thrown by handlers (and json()) to answer with a status and a JSON message. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly body: unknown = { message },
  ) {
    super(message);
  }
}

export function json(body: unknown, status = 200): FakeResponse {
  return { status, body };
}

interface Route {
  method: string;
  path: string | RegExp;
  handler: RouteHandler;
}

interface ForcedFailure {
  status: number;
  remaining: number;
  body: unknown;
}

const controlPrefix = "/__control/";

function corsHeaders(request: IncomingMessage): Record<string, string> {
  const origin = request.headers.origin;
  return {
    "Access-Control-Allow-Origin": origin ?? "*",
    "Access-Control-Expose-Headers": "*",
    Vary: "Origin",
  };
}

function preflightHeaders(request: IncomingMessage): Record<string, string> {
  // Echo what the page asks for: it sends Authorization, X-Amz-Target, X-Amz-User-Agent,
  // Content-Type and the code service's X-RapidAPI-* headers.
  const asked = request.headers["access-control-request-headers"];
  return {
    ...corsHeaders(request),
    "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
    ...(asked ? { "Access-Control-Allow-Headers": asked } : {}),
    "Access-Control-Max-Age": "600",
  };
}

function encodeBody(body: unknown): { data: Buffer; type?: string } {
  if (body === undefined) return { data: Buffer.alloc(0) };
  if (Buffer.isBuffer(body)) return { data: body };
  if (typeof body === "string")
    return { data: Buffer.from(body), type: "text/plain; charset=utf-8" };
  return { data: Buffer.from(JSON.stringify(body)), type: "application/json" };
}

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => resolve(Buffer.concat(chunks)));
    request.on("error", reject);
  });
}

function parseJson(raw: Buffer): unknown {
  try {
    return JSON.parse(raw.toString("utf8"));
  } catch {
    throw new HttpError(400, "The body is not JSON.");
  }
}

function pathMatches(route: Route, path: string): boolean {
  return typeof route.path === "string"
    ? route.path === path
    : route.path.test(path);
}

/**
 * Starts `server` on 127.0.0.1 (`port`, or any free one) and resolves to its port. Its
 * TLS sockets are kept in `sockets`, so a stop can end them, and a client that gives up
 * mid-handshake does not bring the fake down.
 */
export async function listenOnLoopback(
  server: Server,
  sockets: Set<Socket>,
  port = 0,
): Promise<number> {
  server.on("secureConnection", (socket: Socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  server.on("tlsClientError", () => {});
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve();
    });
  });
  return (server.address() as AddressInfo).port;
}

export async function startFakeServer(
  options: FakeServerOptions,
): Promise<FakeServer> {
  const routes: Route[] = [];
  const controls = new Map<string, ControlHandler>();
  const entries: LogEntry[] = [];
  const forced = new Map<string, ForcedFailure>();
  const sockets = new Set<Socket>();
  const hanging = new Set<ServerResponse>();
  let reachability: Reachability = "up";

  const send = (
    response: ServerResponse,
    status: number,
    headers: Record<string, string>,
    body: unknown,
  ) => {
    const { data, type } = encodeBody(body);
    response.writeHead(status, {
      ...(type ? { "Content-Type": type } : {}),
      ...headers,
      "Content-Length": String(data.length),
    });
    response.end(data);
  };

  const handleControl = async (action: string, raw: Buffer) => {
    const handler = controls.get(action);
    if (!handler) throw new HttpError(404, `Unknown control: ${action}`);
    const body = raw.length ? parseJson(raw) : {};
    return (await handler(body)) ?? { ok: true };
  };

  const handleRoute = async (
    request: IncomingMessage,
    path: string,
    query: URLSearchParams,
    raw: Buffer,
    details: Record<string, unknown>,
  ): Promise<FakeResponse> => {
    const failure = forced.get(path);
    if (failure && failure.remaining > 0) {
      failure.remaining -= 1;
      details.forced = true;
      return { status: failure.status, body: failure.body };
    }
    const method = request.method ?? "GET";
    const route = routes.find(
      (candidate) =>
        candidate.method === method && pathMatches(candidate, path),
    );
    if (!route) {
      throw routes.some((candidate) => pathMatches(candidate, path))
        ? new HttpError(405, `Method ${method} not allowed`)
        : new HttpError(404, `No route for ${method} ${path}`);
    }
    return route.handler({
      method,
      path,
      query,
      headers: request.headers,
      rawBody: raw,
      json: () => parseJson(raw),
      note: (more) => Object.assign(details, more),
    });
  };

  const onRequest = async (
    request: IncomingMessage,
    response: ServerResponse,
  ) => {
    const url = new URL(request.url ?? "/", "https://127.0.0.1");
    const path = url.pathname;
    const isControl = path.startsWith(controlPrefix);
    // Controls stay reachable so that a test can bring the fake back.
    if (!isControl && reachability === "drop") {
      request.socket.destroy();
      return;
    }
    if (!isControl && reachability === "hang") {
      hanging.add(response);
      response.on("close", () => hanging.delete(response));
      return;
    }
    if (request.method === "OPTIONS") {
      send(response, 204, preflightHeaders(request), undefined);
      return;
    }
    const details: Record<string, unknown> = {};
    let status = 500;
    try {
      const raw = await readBody(request);
      if (isControl) {
        if (request.method !== "POST")
          throw new HttpError(405, "Controls take POST");
        const result = await handleControl(
          path.slice(controlPrefix.length),
          raw,
        );
        status = 200;
        send(response, status, corsHeaders(request), result);
        return;
      }
      const answer = await handleRoute(
        request,
        path,
        url.searchParams,
        raw,
        details,
      );
      status = answer.status ?? 200;
      send(
        response,
        status,
        { ...corsHeaders(request), ...answer.headers },
        answer.body,
      );
    } catch (error) {
      if (error instanceof HttpError) {
        status = error.status;
        send(response, status, corsHeaders(request), error.body);
      } else {
        status = 500;
        const message = error instanceof Error ? error.message : String(error);
        send(response, status, corsHeaders(request), { message });
      }
    } finally {
      if (!isControl)
        entries.push({
          method: request.method ?? "GET",
          path,
          status,
          at: new Date().toISOString(),
          ...details,
        });
    }
  };

  const server = createServer(
    { cert: options.tls.certPem, key: options.tls.keyPem },
    (request, response) => void onRequest(request, response),
  );
  const port = await listenOnLoopback(server, sockets, options.port);

  const fake: FakeServer = {
    url: `https://127.0.0.1:${port}`,
    port,
    server,
    route: (method, path, handler) =>
      routes.push({ method: method.toUpperCase(), path, handler }),
    control: (action, handler) => controls.set(action, handler),
    log: () => entries.map((entry) => ({ ...entry })),
    clearLog: () => {
      entries.length = 0;
    },
    setReachability: (mode) => {
      reachability = mode;
      if (mode !== "up") return;
      // Requests held while hanging are cut, as a dead server's would be.
      for (const response of hanging) response.socket?.destroy();
      hanging.clear();
    },
    failNext: (path, status, count = 1, body = { message: "Forced" }) =>
      forced.set(path, { status, remaining: count, body }),
    close: async () => {
      for (const socket of sockets) socket.destroy();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };

  fake.control("log", () => ({ entries: fake.log() }));
  fake.control("clear-log", () => fake.clearLog());
  fake.control("reachability", (body) => {
    const mode = (body as { mode?: unknown }).mode;
    if (mode !== "up" && mode !== "drop" && mode !== "hang")
      throw new HttpError(400, 'mode must be "up", "drop" or "hang"');
    fake.setReachability(mode);
  });
  fake.control("fail-next", (body) => {
    const {
      path,
      status,
      count,
      body: answer,
    } = body as Record<string, unknown>;
    if (typeof path !== "string" || typeof status !== "number")
      throw new HttpError(400, "fail-next needs a path and a status");
    fake.failNext(
      path,
      status,
      typeof count === "number" ? count : 1,
      answer ?? { message: "Forced" },
    );
  });
  return fake;
}

/** Sends a control action to a fake (from tests in any process), trusting `certPem`. */
export function sendControl(
  baseUrl: string,
  action: string,
  body: unknown,
  certPem: string,
): Promise<unknown> {
  const data = Buffer.from(JSON.stringify(body ?? {}));
  return new Promise((resolve, reject) => {
    const request = httpsRequest(
      `${baseUrl}${controlPrefix}${action}`,
      {
        method: "POST",
        ca: certPem,
        headers: {
          "Content-Type": "application/json",
          "Content-Length": String(data.length),
        },
      },
      (response) => {
        void readBody(response).then((raw) => {
          const text = raw.toString("utf8");
          if (response.statusCode !== 200)
            reject(
              new Error(
                `control ${action} failed (${response.statusCode}): ${text}`,
              ),
            );
          else resolve(text ? JSON.parse(text) : null);
        }, reject);
      },
    );
    request.on("error", reject);
    request.end(data);
  });
}

/** A fetch for Node clients (tests) that trusts the fakes' certificate. */
export function fetchTrusting(certPem: string): typeof fetch {
  return async (input, init) => {
    const request = new Request(input, init);
    const body = Buffer.from(await request.arrayBuffer());
    return new Promise<Response>((resolve, reject) => {
      const outgoing = httpsRequest(
        request.url,
        {
          method: request.method,
          ca: certPem,
          headers: Object.fromEntries(request.headers),
        },
        (incoming) => {
          void readBody(incoming).then((raw) => {
            const headers = new Headers();
            for (const [name, value] of Object.entries(incoming.headers))
              if (typeof value === "string") headers.set(name, value);
            const status = incoming.statusCode ?? 500;
            const empty = status === 204 || status === 304;
            resolve(
              new Response(empty ? null : new Uint8Array(raw), {
                status,
                headers,
              }),
            );
          }, reject);
        },
      );
      // Like fetch, a connection failure is a TypeError.
      outgoing.on("error", (error) =>
        reject(new TypeError("fetch failed", { cause: error })),
      );
      outgoing.end(body);
    });
  };
}
