import {
  CognitoRefreshToken,
  CognitoUser,
  CognitoUserPool,
  type CognitoUserSession,
  type ICognitoStorage,
} from "amazon-cognito-identity-js";
import { getOptionalPageSetting, getPageSetting } from "@/config/pageSettings";
import { describeError } from "@/utils/describeError";

/**
 * The identity library's token cache. It lives in memory only: the copy of a sign-in
 * that outlives the page is the stored session record, never the web view's storage.
 */
export function createMemoryStorage(): ICognitoStorage {
  const items = new Map<string, string>();
  return {
    setItem: (key, value) => void items.set(key, String(value)),
    getItem: (key) => items.get(key) ?? null,
    removeItem: (key) => void items.delete(key),
    clear: () => items.clear(),
  };
}

const tokenCache = createMemoryStorage();
let pool: CognitoUserPool | undefined;

/**
 * The page's one user pool, made from the page settings on first use, so a missing
 * setting fails the sign-in that needs it instead of every page that imports this.
 */
export function getUserPool(): CognitoUserPool {
  pool ??= new CognitoUserPool({
    UserPoolId: getPageSetting("USER_POOL_ID"),
    ClientId: getPageSetting("USER_POOL_CLIENT_ID"),
    endpoint: getOptionalPageSetting("USER_POOL_ENDPOINT"),
    Storage: tokenCache,
  });
  return pool;
}

/** A user object for `username` on the page's pool, sharing the in-memory cache. */
export function userFor(username: string): CognitoUser {
  return new CognitoUser({
    Username: username,
    Pool: getUserPool(),
    Storage: tokenCache,
  });
}

/** Renews the tokens of `user` with a refresh token's text. */
export function renewWith(
  user: CognitoUser,
  refreshToken: string,
): Promise<CognitoUserSession> {
  return new Promise((resolve, reject) => {
    user.refreshSession(
      new CognitoRefreshToken({ RefreshToken: refreshToken }),
      (error: unknown, session: CognitoUserSession | null) => {
        if (error) reject(error);
        else if (session) resolve(session);
        else reject(new Error("Failed to refresh token"));
      },
    );
  });
}

/**
 * Local sign-out of the last user signed in within this page: the token cache forgets
 * that user. Nothing is sent to the provider. True when someone was signed out.
 */
export function signOutLocally(): boolean {
  try {
    const current = getUserPool().getCurrentUser();
    if (!current) return false;
    current.signOut();
    return true;
  } catch (error) {
    console.error(describeError(error));
    return false;
  }
}

/** The failure's text as the hook shows it: its message, or the whole error as JSON. */
export function failureText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (
    error &&
    typeof error === "object" &&
    typeof (error as { message?: unknown }).message === "string" &&
    (error as { message: string }).message !== ""
  ) {
    return (error as { message: string }).message;
  }
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}

const TRANSIENT_CODES = new Set([
  "NetworkError",
  "InternalErrorException",
  "ServiceUnavailableException",
  "TooManyRequestsException",
]);

/**
 * Whether a failed renewal means the provider refused the refresh token (the user
 * must sign in again), as opposed to the provider being out of reach or failing. The
 * provider's refusals are error objects; a plain text is the core's (a store that could
 * not be written, for one), never the provider's word on the token.
 */
export function isRefusedRenewal(error: unknown): boolean {
  if (error instanceof TypeError) return false;
  if (!error || typeof error !== "object") return false;
  const { code, name, statusCode } = error as {
    code?: unknown;
    name?: unknown;
    statusCode?: unknown;
  };
  if (typeof statusCode === "number" && statusCode >= 500) return false;
  if (typeof code === "string" && TRANSIENT_CODES.has(code)) return false;
  if (typeof name === "string" && TRANSIENT_CODES.has(name)) return false;
  return true;
}
