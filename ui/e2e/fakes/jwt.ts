import {
  createSign,
  createVerify,
  generateKeyPairSync,
  randomUUID,
} from "node:crypto";
import type { IncomingHttpHeaders } from "node:http";

// Real RS256 JWTs for the fake identity provider, signed with a key pair made for this
// run. Every fake in the same process verifies the page's tokens with verifyToken.

export type TokenClaims = Record<string, unknown> & {
  sub?: string;
  iat?: number;
  exp?: number;
};

export class TokenError extends Error {
  constructor(readonly reason: "malformed" | "signature" | "expired") {
    super(`token ${reason}`);
  }
}

const keys = generateKeyPairSync("rsa", { modulusLength: 2048 });
const keyId = randomUUID();
const header = { alg: "RS256", typ: "JWT", kid: keyId };

export const publicKeyPem = keys.publicKey.export({
  type: "spki",
  format: "pem",
}) as string;

const base64url = (data: string | Buffer) =>
  Buffer.from(data).toString("base64url");

const nowSeconds = () => Math.floor(Date.now() / 1000);

/** Signs `claims`; adds iat and exp (now + lifetime) unless they are given. */
export function signToken(claims: TokenClaims, lifetimeSeconds = 3600): string {
  const iat = claims.iat ?? nowSeconds();
  const body = { ...claims, iat, exp: claims.exp ?? iat + lifetimeSeconds };
  const signingInput = `${base64url(JSON.stringify(header))}.${base64url(JSON.stringify(body))}`;
  const signature = createSign("RSA-SHA256")
    .update(signingInput)
    .sign(keys.privateKey);
  return `${signingInput}.${base64url(signature)}`;
}

/** The claims of a token this run signed and that has not expired; throws TokenError otherwise. */
export function verifyToken(token: string, now = nowSeconds()): TokenClaims {
  const parts = token.split(".");
  if (parts.length !== 3 || parts.some((part) => !/^[\w-]+$/.test(part)))
    throw new TokenError("malformed");
  const [encodedHeader, encodedBody, signature] = parts;
  let claims: TokenClaims;
  try {
    const head = JSON.parse(Buffer.from(encodedHeader, "base64url").toString());
    if (head.alg !== "RS256") throw new TokenError("signature");
    claims = JSON.parse(Buffer.from(encodedBody, "base64url").toString());
  } catch (error) {
    if (error instanceof TokenError) throw error;
    throw new TokenError("malformed");
  }
  const valid = createVerify("RSA-SHA256")
    .update(`${encodedHeader}.${encodedBody}`)
    .verify(keys.publicKey, Buffer.from(signature, "base64url"));
  if (!valid) throw new TokenError("signature");
  if (typeof claims.exp !== "number" || claims.exp <= now)
    throw new TokenError("expired");
  return claims;
}

const userTokenHeader = /^type=user_token;token=([\w-]+\.[\w-]+\.[\w-]+)$/;

/** The id token of an `Authorization` value "type=user_token;token=<jwt>", else null. */
export function parseUserTokenHeader(value: string | undefined): string | null {
  return value?.match(userTokenHeader)?.[1] ?? null;
}

export type UserCheck =
  | { ok: true; claims: TokenClaims }
  | { ok: false; reason: "missing" | "format" | TokenError["reason"] };

/** Checks a request's Authorization header the way every authenticated fake does. */
export function checkUserToken(headers: IncomingHttpHeaders): UserCheck {
  const value = headers.authorization;
  if (value === undefined) return { ok: false, reason: "missing" };
  const token = parseUserTokenHeader(value);
  if (!token) return { ok: false, reason: "format" };
  try {
    return { ok: true, claims: verifyToken(token) };
  } catch (error) {
    if (error instanceof TokenError) return { ok: false, reason: error.reason };
    throw error;
  }
}
