import type { CognitoUserSession } from "amazon-cognito-identity-js";
import { SessionService, type Session } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";

/** The identity provider's renewal by user name and refresh token. */
export type RefreshSession = (
  username?: string,
  refreshToken?: string,
) => Promise<CognitoUserSession | null | undefined>;

export interface Renewal {
  /** Resolves with the new id token, or rejects with the renewal's failure. */
  token: Promise<string>;
  /** True for the caller that started this renewal; only it reports a failure. */
  started: boolean;
}

// One renewal per page, shared by every client: refresh tokens may rotate, so two
// renewals with the same token would have the provider refuse the second one.
let inFlight: Promise<string> | null = null;

/** The renewal under way, if any; requests that need a token wait for it. */
export function renewalInFlight(): Promise<string> | null {
  return inFlight;
}

/** The session in use: the page's store, or the stored record before it is filled. */
export async function currentSession(): Promise<Session | undefined> {
  return (
    useSessionStore.getState().session ?? (await SessionService.getSession())
  );
}

/**
 * Joins the renewal under way, or starts one with the session's user name and refresh
 * token. A renewed session is stored (keeping the user and workspace of the record in
 * use) and the page's store reloaded before the waiting requests get the new token.
 */
export function renewIdToken(
  session: Session,
  refresh: RefreshSession,
  noSessionText: string,
): Renewal {
  if (inFlight) return { token: inFlight, started: false };
  const token = (async () => {
    const renewed = await refresh(session.username, session.refreshToken);
    if (!renewed) throw new Error(noSessionText);
    await SessionService.setSession(
      renewed,
      session.username ?? "",
      session.userId ?? "",
      session.workspaceId ?? 0,
    );
    await useSessionStore.getState().init();
    return renewed.getIdToken().getJwtToken();
  })();
  inFlight = token;
  token
    .finally(() => {
      if (inFlight === token) inFlight = null;
    })
    .catch(() => undefined);
  return { token, started: true };
}
