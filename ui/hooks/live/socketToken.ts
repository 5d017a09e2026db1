import {
  currentSession,
  renewIdToken,
  type RefreshSession,
} from "@/hooks/signin/tokenRenewal";
import { signOut } from "@/hooks/signin/signOut";
import { isRefusedRenewal } from "@/hooks/signin/userPool";
import { describeError } from "@/utils/describeError";

/**
 * A new id token for the AI socket, from the renewal the REST clients share (one
 * renewal at a time per page). As for them, only a refused refresh token ends the
 * sign-in; an unreachable provider fails this connection and keeps the session.
 */
export async function renewedSocketToken(
  refresh: RefreshSession,
): Promise<string> {
  const session = await currentSession();
  if (!session) throw new Error("No session found");
  const renewal = renewIdToken(session, refresh, "Failed to refresh token");
  try {
    return await renewal.token;
  } catch (error) {
    if (renewal.started) {
      console.error("❌ Token refresh failed:", describeError(error));
      if (isRefusedRenewal(error)) await signOut();
    }
    throw error;
  }
}
