import type { CognitoUserSession } from "amazon-cognito-identity-js";
import { getUserId, getUserWorkspaces } from "@/hooks/api/useAccountApi";
import { SessionService } from "@/services/session.service";
import { WindowService } from "@/services/Windows";

/**
 * What follows a successful sign-in (with a password or an SMS code): the account
 * look-ups, the stored session and the switch to the main window.
 */
export async function completeSignIn(
  session: CognitoUserSession,
  email: string,
): Promise<void> {
  const idToken = session.getIdToken().getJwtToken();
  const userId = await getUserId(idToken);
  const workspaces = await getUserWorkspaces(idToken);
  console.log("🚀 ~ RouteComponent ~ workspaces:", workspaces);
  console.log("🚀 ~ RouteComponent ~ userId:", userId);
  const first = workspaces?.[0];
  if (userId === undefined || userId === null || userId === "" || !first) {
    throw new Error("Failed to fetch user information");
  }
  await SessionService.setSession(session, email, String(userId), first.id);
  console.log("Signed in");
  await WindowService.goToMain();
}
