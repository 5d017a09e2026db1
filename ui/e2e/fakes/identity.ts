import { randomBytes, randomUUID } from "node:crypto";
import { HttpError, startFakeServer, type FakeRequest } from "./http";
import type { FakeServer, LogEntry, Reachability } from "./http";
import { signToken } from "./jwt";
import {
  claimSignatureMatches,
  makeVerifier,
  serverExchange,
  SrpError,
  type PasswordVerifier,
} from "./srp";

// A fake user pool that speaks the JSON 1.1 protocol of the page's identity library:
// InitiateAuth (USER_SRP_AUTH, REFRESH_TOKEN_AUTH) and RespondToAuthChallenge
// (PASSWORD_VERIFIER, SMS_MFA), with the provider's own error shapes and texts. The
// password never reaches it: it checks the SRP claim signature against a verifier.

export interface IdentityUser {
  email: string;
  password: string;
  sub: string;
  /** With a phone number the user gets an SMS code challenge after the password. */
  phone?: string;
  /** The SMS code this user must answer (fixed, for tests). */
  smsCode?: string;
  disabled?: boolean;
}

export interface IdentityOptions {
  tls: { certPem: string; keyPem: string };
  users: IdentityUser[];
  /** region_poolname. */
  userPoolId?: string;
  clientId?: string;
  /** Lifetime of issued id and access tokens. */
  tokenLifetimeSeconds?: number;
}

export interface IssuedTokens {
  accessToken: string;
  idToken: string;
  refreshToken: string;
  /** The id token's exp, in seconds. */
  expireAt: number;
}

export interface IdentityProvider {
  url: string;
  /** What the page's identity library takes as its endpoint. */
  endpoint: string;
  userPoolId: string;
  clientId: string;
  server: FakeServer;
  setTokenLifetime(seconds: number): void;
  setRefreshRefused(refused: boolean): void;
  /**
   * A slow provider: refresh requests wait for their answer until the returned
   * function is called.
   */
  holdRefreshes(): () => void;
  /** How many refresh requests are waiting for their answer. */
  heldRefreshes(): number;
  setReachability(mode: Reachability): void;
  /** Tokens of a fresh sign-in of a seeded user, for tests that start signed in. */
  issueTokens(email: string): IssuedTokens;
  /** Operation names and outcomes; never a password, code or token. */
  log(): LogEntry[];
  close(): Promise<void>;
}

const targetPrefix = "AWSCognitoIdentityProviderService.";
const amzJson = "application/x-amz-json-1.1";
const pendingLifetimeMs = 5 * 60 * 1000;

class ProviderError extends HttpError {
  constructor(type: string, message: string) {
    super(400, message, { __type: type, message });
  }
}

const incorrectPassword = () =>
  new ProviderError(
    "NotAuthorizedException",
    "Incorrect username or password.",
  );
const expiredSession = () =>
  new ProviderError(
    "NotAuthorizedException",
    "Invalid session for the user, session is expired.",
  );

interface StoredUser extends IdentityUser {
  verifier: PasswordVerifier;
}

interface PasswordChallenge {
  user: StoredUser | null;
  key: Buffer | null;
  createdAt: number;
}

interface SmsChallenge {
  user: StoredUser;
  createdAt: number;
}

type Params = Record<string, unknown>;

function textParam(params: Params, key: string): string {
  const value = params[key];
  if (typeof value !== "string" || value === "")
    throw new ProviderError(
      "InvalidParameterException",
      `Missing required parameter ${key}`,
    );
  return value;
}

function objectParam(params: Params, key: string): Params {
  const value = params[key];
  if (typeof value !== "object" || value === null || Array.isArray(value))
    throw new ProviderError(
      "InvalidParameterException",
      `Missing required parameter ${key}`,
    );
  return value as Params;
}

function maskedPhone(phone: string): string {
  return `+*******${phone.slice(-4)}`;
}

export async function startIdentityProvider(
  options: IdentityOptions,
): Promise<IdentityProvider> {
  const userPoolId = options.userPoolId ?? "us-east-1_TavikFake";
  const poolName = userPoolId.split("_")[1];
  if (!poolName) throw new Error(`bad user pool id: ${userPoolId}`);
  const clientId = options.clientId ?? "tavikfakeclient0000000000";
  let tokenLifetime = options.tokenLifetimeSeconds ?? 3600;
  let refreshRefused = false;
  let refreshGate: Promise<void> | null = null;
  let heldRefreshes = 0;

  // The SRP user id is the internal user name, the sub, as in a pool that signs in by
  // e-mail; addresses are matched without regard to case.
  const users = options.users.map<StoredUser>((user) => ({
    ...user,
    verifier: makeVerifier(poolName, user.sub, user.password),
  }));
  const byEmail = (email: string) =>
    users.find((user) => user.email.toLowerCase() === email.toLowerCase());
  const passwordChallenges = new Map<string, PasswordChallenge>();
  const smsChallenges = new Map<string, SmsChallenge>();
  const refreshTokens = new Map<string, StoredUser>();

  const server = await startFakeServer({ tls: options.tls });
  const issuer = `${server.url}/${userPoolId}`;

  const tokensFor = (user: StoredUser, withRefresh: boolean) => {
    const now = Math.floor(Date.now() / 1000);
    const common = { sub: user.sub, iss: issuer, iat: now, auth_time: now };
    const IdToken = signToken(
      {
        ...common,
        aud: clientId,
        token_use: "id",
        "cognito:username": user.sub,
        email: user.email,
        email_verified: true,
        ...(user.phone ? { phone_number: user.phone } : {}),
        event_id: randomUUID(),
      },
      tokenLifetime,
    );
    const AccessToken = signToken(
      {
        ...common,
        client_id: clientId,
        token_use: "access",
        scope: "aws.cognito.signin.user.admin",
        username: user.sub,
        jti: randomUUID(),
      },
      tokenLifetime,
    );
    const result: Record<string, unknown> = {
      AccessToken,
      ExpiresIn: tokenLifetime,
      IdToken,
      TokenType: "Bearer",
    };
    if (withRefresh) {
      const refresh = randomBytes(48).toString("base64url");
      refreshTokens.set(refresh, user);
      result.RefreshToken = refresh;
    }
    return result;
  };

  const fresh = (createdAt: number) =>
    Date.now() - createdAt < pendingLifetimeMs;

  const checkClient = (params: Params) => {
    const id = textParam(params, "ClientId");
    if (id !== clientId)
      throw new ProviderError(
        "ResourceNotFoundException",
        `User pool client ${id} does not exist.`,
      );
  };

  const startSrp = (auth: Params) => {
    const username = textParam(auth, "USERNAME");
    const clientPublic = textParam(auth, "SRP_A");
    const user = byEmail(username) ?? null;
    // An unknown address gets a challenge as well and fails at the password, so that
    // answers do not tell which addresses have accounts.
    const verifier = user?.verifier ?? makeVerifier(poolName, username, "");
    let exchange;
    try {
      exchange = serverExchange(clientPublic, verifier);
    } catch (error) {
      if (error instanceof SrpError)
        throw new ProviderError("InvalidParameterException", error.message);
      throw error;
    }
    const secretBlock = randomBytes(64).toString("base64");
    passwordChallenges.set(secretBlock, {
      user,
      key: user ? exchange.key : null,
      createdAt: Date.now(),
    });
    const userId = user?.sub ?? username;
    return {
      ChallengeName: "PASSWORD_VERIFIER",
      ChallengeParameters: {
        SALT: verifier.saltHex,
        SECRET_BLOCK: secretBlock,
        SRP_B: exchange.serverPublicHex,
        USERNAME: userId,
        USER_ID_FOR_SRP: userId,
      },
    };
  };

  const refresh = (auth: Params) => {
    const token = textParam(auth, "REFRESH_TOKEN");
    const user = refreshTokens.get(token);
    if (refreshRefused)
      throw new ProviderError(
        "NotAuthorizedException",
        "Refresh Token has been revoked",
      );
    if (!user)
      throw new ProviderError(
        "NotAuthorizedException",
        "Invalid Refresh Token",
      );
    // Like the real provider, a renewal brings no new refresh token.
    return {
      AuthenticationResult: tokensFor(user, false),
      ChallengeParameters: {},
    };
  };

  const signedIn = (user: StoredUser) => {
    if (user.disabled)
      throw new ProviderError("NotAuthorizedException", "User is disabled.");
    if (user.phone) {
      const session = randomBytes(48).toString("base64");
      smsChallenges.set(session, { user, createdAt: Date.now() });
      return {
        ChallengeName: "SMS_MFA",
        ChallengeParameters: {
          CODE_DELIVERY_DELIVERY_MEDIUM: "SMS",
          CODE_DELIVERY_DESTINATION: maskedPhone(user.phone),
        },
        Session: session,
      };
    }
    return {
      AuthenticationResult: tokensFor(user, true),
      ChallengeParameters: {},
    };
  };

  const verifyPassword = (answers: Params) => {
    const secretBlock = textParam(answers, "PASSWORD_CLAIM_SECRET_BLOCK");
    const challenge = passwordChallenges.get(secretBlock);
    passwordChallenges.delete(secretBlock);
    if (!challenge || !fresh(challenge.createdAt)) throw expiredSession();
    const username = textParam(answers, "USERNAME");
    const timestamp = textParam(answers, "TIMESTAMP");
    const signature = textParam(answers, "PASSWORD_CLAIM_SIGNATURE");
    const { user, key } = challenge;
    if (
      !user ||
      !key ||
      username !== user.sub ||
      !claimSignatureMatches(
        key,
        poolName,
        user.sub,
        secretBlock,
        timestamp,
        signature,
      )
    )
      throw incorrectPassword();
    return signedIn(user);
  };

  const verifySms = (answers: Params, session: string) => {
    const challenge = smsChallenges.get(session);
    if (!challenge || !fresh(challenge.createdAt)) throw expiredSession();
    const code = textParam(answers, "SMS_MFA_CODE");
    if (code !== challenge.user.smsCode)
      throw new ProviderError(
        "CodeMismatchException",
        "Invalid code received for user",
      );
    smsChallenges.delete(session);
    return {
      AuthenticationResult: tokensFor(challenge.user, true),
      ChallengeParameters: {},
    };
  };

  const operations: Record<
    string,
    (params: Params, req: FakeRequest) => unknown
  > = {
    InitiateAuth: (params, req) => {
      checkClient(params);
      const flow = textParam(params, "AuthFlow");
      req.note({ flow });
      const auth = objectParam(params, "AuthParameters");
      if (flow === "USER_SRP_AUTH") return startSrp(auth);
      if (flow === "REFRESH_TOKEN_AUTH" || flow === "REFRESH_TOKEN")
        return refresh(auth);
      throw new ProviderError(
        "InvalidParameterException",
        `Unsupported AuthFlow ${flow}`,
      );
    },
    RespondToAuthChallenge: (params, req) => {
      checkClient(params);
      const challenge = textParam(params, "ChallengeName");
      req.note({ challenge });
      const answers = objectParam(params, "ChallengeResponses");
      if (challenge === "PASSWORD_VERIFIER") return verifyPassword(answers);
      if (challenge === "SMS_MFA")
        return verifySms(answers, textParam(params, "Session"));
      throw new ProviderError(
        "InvalidParameterException",
        `Unsupported ChallengeName ${challenge}`,
      );
    },
  };

  const isRefresh = (params: Params) =>
    params.AuthFlow === "REFRESH_TOKEN_AUTH" ||
    params.AuthFlow === "REFRESH_TOKEN";

  server.route("POST", "/", async (req) => {
    const target = String(req.headers["x-amz-target"] ?? "");
    const operation = target.startsWith(targetPrefix)
      ? target.slice(targetPrefix.length)
      : "";
    req.note({ operation });
    const handler = operations[operation];
    if (!handler) throw new ProviderError("UnknownOperationException", "");
    if (req.headers["content-type"] !== amzJson)
      throw new ProviderError(
        "SerializationException",
        `Unexpected content type ${req.headers["content-type"] ?? ""}`,
      );
    const params = req.json();
    if (typeof params !== "object" || params === null || Array.isArray(params))
      throw new ProviderError(
        "SerializationException",
        "Body is not an object",
      );
    if (
      refreshGate &&
      operation === "InitiateAuth" &&
      isRefresh(params as Params)
    ) {
      heldRefreshes += 1;
      await refreshGate;
      heldRefreshes -= 1;
    }
    try {
      const answer = handler(params as Params, req);
      return { body: answer, headers: { "Content-Type": amzJson } };
    } catch (error) {
      if (error instanceof ProviderError)
        req.note({ error: (error.body as { __type: string }).__type });
      throw error;
    }
  });

  const issueTokens = (email: string): IssuedTokens => {
    const user = byEmail(email);
    if (!user) throw new HttpError(404, `No seeded user ${email}`);
    const result = tokensFor(user, true) as {
      AccessToken: string;
      IdToken: string;
      RefreshToken: string;
    };
    const claims = JSON.parse(
      Buffer.from(result.IdToken.split(".")[1], "base64url").toString(),
    ) as { exp: number };
    return {
      accessToken: result.AccessToken,
      idToken: result.IdToken,
      refreshToken: result.RefreshToken,
      expireAt: claims.exp,
    };
  };

  server.control("token-lifetime", (body) => {
    const seconds = (body as { seconds?: unknown }).seconds;
    if (typeof seconds !== "number" || !Number.isInteger(seconds))
      throw new HttpError(400, "seconds must be a whole number");
    tokenLifetime = seconds;
  });
  server.control("refuse-refresh", (body) => {
    refreshRefused = (body as { refused?: unknown }).refused !== false;
  });
  server.control("issue-session", (body) => {
    const email = (body as { email?: unknown }).email;
    if (typeof email !== "string")
      throw new HttpError(400, "email is required");
    return issueTokens(email);
  });

  return {
    url: server.url,
    endpoint: `${server.url}/`,
    userPoolId,
    clientId,
    server,
    setTokenLifetime: (seconds) => {
      tokenLifetime = seconds;
    },
    setRefreshRefused: (refused) => {
      refreshRefused = refused;
    },
    holdRefreshes: () => {
      let release = () => undefined as void;
      refreshGate = new Promise<void>((resolve) => (release = resolve));
      return () => {
        refreshGate = null;
        release();
      };
    },
    heldRefreshes: () => heldRefreshes,
    setReachability: server.setReachability,
    issueTokens,
    log: server.log,
    close: server.close,
  };
}
