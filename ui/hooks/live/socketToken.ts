import {
  currentSession,
  renewIdToken,
  type RefreshSession,
} from "@/hooks/signin/tokenRenewal";
import { renewedToken } from "@/hooks/signin/renewedToken";

/**
 * A new id token for the AI socket, from the renewal the REST clients share (one
 * renewal at a time per page), failing and signing out as theirs do.
 */
export async function renewedSocketToken(
  refresh: RefreshSession,
): Promise<string> {
  const session = await currentSession();
  if (!session) throw new Error("No session found");
  return renewedToken(
    renewIdToken(session, refresh, "Failed to refresh token"),
    "❌ Token refresh failed:",
  );
}
