import type { CognitoUserSession } from "amazon-cognito-identity-js";
import {
  renewedRecord,
  SessionService,
  type Session,
} from "@/services/session.service";
import { signOutLocally } from "@/hooks/signin/userPool";
import { useSessionStore } from "@/stores/session.store";
import { describeError } from "@/utils/describeError";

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
// Counts the sign-outs started in this page, and whether one is under way: a renewal
// that began before a sign-out must not write the record back after it.
let signOutsStarted = 0;
let signingOut = false;

/** A renewal's end when a sign-out started meanwhile: nothing was written. */
export class SignedOutDuringRenewal extends Error {
  constructor() {
    super("You were signed out while the session was being renewed.");
    this.name = "SignedOutDuringRenewal";
  }
}

/**
 * Marks a sign-out as started: from now on no renewal writes the record. Call the
 * returned function when the sign-out failed and the user stays signed in.
 */
export function holdRenewals(): () => void {
  signOutsStarted += 1;
  signingOut = true;
  inFlight = null;
  return () => {
    signingOut = false;
  };
}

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
 * token. A renewed session is stored (the record in use with new tokens, its other keys
 * unchanged) and the page's store reloaded before the waiting requests get the new
 * token. A renewed session that cannot be written is still used: the page keeps it in
 * memory, says so, and the next renewal writes again. A renewal that ends after a
 * sign-out started writes nothing.
 */
export function renewIdToken(
  session: Session,
  refresh: RefreshSession,
  noSessionText: string,
): Renewal {
  if (inFlight) return { token: inFlight, started: false };
  const startedAfter = signOutsStarted;
  const token = (async () => {
    const renewed = await refresh(session.username, session.refreshToken);
    if (!renewed) throw new Error(noSessionText);
    const signedOutMeanwhile = () => {
      if (!signingOut && signOutsStarted === startedAfter) return;
      // The identity library cached the new tokens; the sign-out has forgotten them.
      signOutLocally();
      throw new SignedOutDuringRenewal();
    };
    signedOutMeanwhile();
    try {
      await SessionService.renewSession(renewed, session);
    } catch (error) {
      // A failed write is no refusal of the refresh token: the user stays signed in.
      console.error(
        "Failed to save the renewed session:",
        describeError(error),
      );
      signedOutMeanwhile();
      useSessionStore.getState().keepUnsaved(renewedRecord(renewed, session));
      return renewed.getIdToken().getJwtToken();
    }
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
