import {
  HttpError,
  json,
  startFakeServer,
  type FakeRequest,
  type FakeServer,
} from "./http";
import { checkUserToken, type TokenClaims } from "./jwt";

// The account API and the main backend, each on its own server so that a request sent
// to the wrong base address fails. Authenticated paths take only the exact header
// "type=user_token;token=<id token>" with a token of this run that has not expired.

export interface Workspace {
  id: number;
  name?: string;
}

export interface BackendUser {
  email: string;
  /** The identity provider's sub: how a token is matched to the user. */
  sub: string;
  /** The account API's id for the user (user_id). */
  userId: string;
  firstName: string;
  lastName: string;
  createdAt: string;
  workspaces: Workspace[];
}

export interface BackendOptions {
  tls: { certPem: string; keyPem: string };
  users: BackendUser[];
}

export interface Backend {
  accountApi: FakeServer;
  mainApi: FakeServer;
  setWorkspaces(email: string, workspaces: Workspace[]): void;
  close(): Promise<void>;
}

const jsonType = "application/json";

/** Logs who called (never the token) and refuses anything but a valid user token. */
function authenticate(req: FakeRequest): TokenClaims {
  const check = checkUserToken(req.headers);
  if (!check.ok) {
    req.note({ authorization: check.reason });
    throw new HttpError(401, "Unauthorized");
  }
  req.note({
    authorization: "ok",
    sub: check.claims.sub,
    iat: check.claims.iat,
  });
  return check.claims;
}

/** A JSON body must say so; an empty body may come without a type. */
function checkContentType(req: FakeRequest, bodyRequired: boolean): void {
  const type = req.headers["content-type"];
  req.note({ contentType: type ?? null });
  if (type === undefined && !bodyRequired && req.rawBody.length === 0) return;
  if (type !== jsonType)
    throw new HttpError(415, `Content-Type must be ${jsonType}`);
}

function isEmptyBody(req: FakeRequest): boolean {
  if (req.rawBody.length === 0) return true;
  const body = req.json();
  return (
    typeof body === "object" &&
    body !== null &&
    !Array.isArray(body) &&
    Object.keys(body).length === 0
  );
}

export async function startBackend(options: BackendOptions): Promise<Backend> {
  const users = options.users.map((user) => ({
    ...user,
    workspaces: [...user.workspaces],
  }));
  const byEmail = (email: string) =>
    users.find((user) => user.email.toLowerCase() === email.toLowerCase());
  const userOf = (claims: TokenClaims) => {
    const user = users.find((candidate) => candidate.sub === claims.sub);
    if (!user) throw new HttpError(404, "User not found");
    return user;
  };

  const [accountApi, mainApi] = await Promise.all([
    startFakeServer({ tls: options.tls }),
    startFakeServer({ tls: options.tls }),
  ]);

  mainApi.route("POST", "/api/v3/user/check", (req) => {
    // Unauthenticated: record whether a header came all the same.
    req.note({ authorization: req.headers.authorization ? "sent" : "none" });
    checkContentType(req, true);
    const body = req.json() as { email?: unknown };
    if (typeof body?.email !== "string")
      throw new HttpError(400, "email is required");
    return byEmail(body.email)
      ? json({ result: true })
      : json({ result: false, message: "User does not exist" });
  });

  accountApi.route("GET", "/api/v1/user-account/settings", (req) => {
    const user = userOf(authenticate(req));
    return json({
      result: { user_id: user.userId, email: user.email, language: "en" },
    });
  });

  mainApi.route("POST", "/api/v1/login", (req) => {
    const user = userOf(authenticate(req));
    checkContentType(req, false);
    if (!isEmptyBody(req)) throw new HttpError(400, "login takes no body");
    return json({
      result: {
        user_data: {
          first_name: user.firstName,
          last_name: user.lastName,
          email: user.email,
          createdAt: user.createdAt,
          workspaces: user.workspaces.map((workspace) => ({ ...workspace })),
        },
      },
    });
  });

  const setWorkspaces = (email: string, workspaces: Workspace[]) => {
    const user = byEmail(email);
    if (!user) throw new HttpError(404, `No seeded user ${email}`);
    user.workspaces = workspaces.map((workspace) => ({ ...workspace }));
  };
  mainApi.control("workspaces", (body) => {
    const { email, workspaces } = body as {
      email?: unknown;
      workspaces?: unknown;
    };
    if (
      typeof email !== "string" ||
      !Array.isArray(workspaces) ||
      !workspaces.every(
        (workspace) => typeof (workspace as Workspace)?.id === "number",
      )
    )
      throw new HttpError(400, "needs an email and workspaces [{ id }]");
    setWorkspaces(email, workspaces as Workspace[]);
  });

  return {
    accountApi,
    mainApi,
    setWorkspaces,
    close: async () => {
      await Promise.all([accountApi.close(), mainApi.close()]);
    },
  };
}
