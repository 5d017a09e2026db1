import { holdRenewals } from "@/hooks/signin/tokenRenewal";
import { WindowService } from "@/services/Windows";
import { signOutLocally } from "./userPool";
import { useSessionStore } from "@/stores/session.store";

export const SIGN_OUT_FAILED = "Failed to sign out. Please try again.";

/**
 * Signs the user out: the identity library forgets the tokens, the stored record is
 * deleted, then the auth window replaces this one. A renewal still under way writes
 * nothing after this starts. A deletion that fails stops the flow and rejects, so the
 * window never switches while the tokens are still on disk; the page stays signed in.
 */
export async function signOut(): Promise<void> {
  const resumeRenewals = holdRenewals();
  signOutLocally();
  if (!(await useSessionStore.getState().clearSession())) {
    resumeRenewals();
    throw new Error(SIGN_OUT_FAILED);
  }
  await WindowService.goToAuth();
}
