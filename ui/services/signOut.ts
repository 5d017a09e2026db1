import { WindowService } from "@/services/Windows";
import { signOutLocally } from "@/services/userPool";
import { useSessionStore } from "@/stores/session.store";

/**
 * Signs the user out: the identity library forgets the tokens, the stored record is
 * deleted, then the auth window replaces this one. A deletion that fails stops the
 * flow, so the window never switches while the tokens are still on disk.
 */
export async function signOut(): Promise<void> {
  signOutLocally();
  if (!(await useSessionStore.getState().clearSession())) return;
  await WindowService.goToAuth();
}
