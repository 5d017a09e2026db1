import { signOut } from "@/hooks/signin/signOut";
import {
  SignedOutDuringRenewal,
  type Renewal,
} from "@/hooks/signin/tokenRenewal";
import { isRefusedRenewal } from "@/hooks/signin/userPool";
import { describeError } from "@/utils/describeError";

/**
 * The new id token of a renewal, for every client that needs one. Its failure is logged
 * once, by the caller that started it, and rethrown as it was. Only a refused refresh
 * token ends the sign-in; an unreachable or failing provider fails this request and
 * keeps the session for the next one. A sign-out already under way needs no second one.
 */
export async function renewedToken(
  renewal: Renewal,
  logText: string,
): Promise<string> {
  try {
    return await renewal.token;
  } catch (error) {
    if (renewal.started) {
      console.error(logText, describeError(error));
      if (!(error instanceof SignedOutDuringRenewal) && isRefusedRenewal(error))
        await signOut().catch((failure: unknown) =>
          console.error("Failed to sign out:", describeError(failure)),
        );
    }
    throw error;
  }
}
