import { useCallback, useRef, useState } from "react";
import {
  AuthenticationDetails,
  type CognitoUser,
  type CognitoUserSession,
} from "amazon-cognito-identity-js";
import {
  failureText,
  renewWith,
  signOutLocally,
  userFor,
} from "@/hooks/signin/userPool";

export interface CognitoState {
  user: CognitoUser | null;
  error: string | null;
  loading: boolean;
  mfaRequired: boolean;
}

/**
 * Sign-in, SMS-code answer, renewal and local sign-out against the user pool. Each
 * component has its own state; `pendingUser` seeds `user` with a sign-in that waits for
 * its SMS code (the verification page answers a challenge raised on the sign-in page).
 */
export function useCognito(pendingUser: CognitoUser | null = null) {
  const [user, setUserState] = useState<CognitoUser | null>(pendingUser);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [mfaRequired, setMfaRequired] = useState(false);
  // Operations read the latest user, not the one of the render that made them.
  const userRef = useRef<CognitoUser | null>(pendingUser);

  const setUser = useCallback((next: CognitoUser | null) => {
    userRef.current = next;
    setUserState(next);
  }, []);

  const fail = useCallback((failure: unknown): never => {
    setError(failureText(failure));
    setLoading(false);
    throw failure;
  }, []);

  /**
   * Signs in with the secure-remote-password flow. Yields the session, or null when
   * the provider asks for an SMS code (then `mfaRequired` is raised and `user` kept).
   */
  const login = useCallback(
    (email: string, password: string): Promise<CognitoUserSession | null> => {
      setLoading(true);
      setError(null);
      return new Promise<CognitoUserSession | null>((resolve, reject) => {
        let candidate: CognitoUser;
        try {
          candidate = userFor(email);
        } catch (failure) {
          setError(failureText(failure));
          setLoading(false);
          reject(failure);
          return;
        }
        const details = new AuthenticationDetails({
          Username: email,
          Password: password,
        });
        const unsupported = (challenge: string) => () => {
          const failure = new Error(
            `Unsupported sign-in challenge ${challenge}`,
          );
          setError(failure.message);
          setLoading(false);
          reject(failure);
        };
        candidate.authenticateUser(details, {
          onSuccess(session) {
            setUser(candidate);
            setLoading(false);
            resolve(session);
          },
          onFailure(failure: unknown) {
            setError(failureText(failure));
            setLoading(false);
            reject(failure);
          },
          mfaRequired(challengeName) {
            console.log("code details:", challengeName);
            setUser(candidate);
            setMfaRequired(true);
            setLoading(false);
            resolve(null);
          },
          newPasswordRequired: unsupported("NEW_PASSWORD_REQUIRED"),
          totpRequired: unsupported("SOFTWARE_TOKEN_MFA"),
          selectMFAType: unsupported("SELECT_MFA_TYPE"),
          mfaSetup: unsupported("MFA_SETUP"),
          customChallenge: unsupported("CUSTOM_CHALLENGE"),
        });
      });
    },
    [setUser],
  );

  /** Answers the pending SMS challenge; yields nothing when no sign-in waits for one. */
  const verifyOTP = useCallback(
    (code: string): Promise<CognitoUserSession | undefined> => {
      const waiting = userRef.current;
      if (!waiting) {
        setError("No user to verify");
        return Promise.resolve(undefined);
      }
      return new Promise((resolve, reject) => {
        waiting.sendMFACode(code, {
          onSuccess(session) {
            setMfaRequired(false);
            resolve(session);
          },
          onFailure(failure: unknown) {
            setError(failureText(failure));
            reject(failure);
          },
        });
      });
    },
    [],
  );

  const refreshSession = useCallback(
    async (
      username?: string,
      refreshToken?: string,
    ): Promise<CognitoUserSession> => {
      setLoading(true);
      setError(null);
      const current = userRef.current;
      if (current && !refreshToken) {
        let cached: CognitoUserSession | null;
        try {
          cached = await new Promise<CognitoUserSession | null>(
            (resolve, reject) =>
              current.getSession(
                (failure: unknown, session: CognitoUserSession | null) =>
                  failure ? reject(failure) : resolve(session),
              ),
          );
        } catch (failure) {
          return fail(failure);
        }
        if (cached?.isValid()) {
          setLoading(false);
          return cached;
        }
        const token = cached?.getRefreshToken().getToken();
        if (!token) return fail(new Error("No refresh token available"));
        try {
          const renewed = await renewWith(current, token);
          setLoading(false);
          return renewed;
        } catch (failure) {
          return fail(failure);
        }
      }
      if (username && refreshToken) {
        try {
          const renewing = userFor(username);
          const renewed = await renewWith(renewing, refreshToken);
          setUser(renewing);
          setLoading(false);
          return renewed;
        } catch (failure) {
          return fail(failure);
        }
      }
      return fail(new Error("No user or refresh token provided"));
    },
    [fail, setUser],
  );

  const logout = useCallback(
    async (): Promise<boolean> => signOutLocally(),
    [],
  );

  return {
    login,
    verifyOTP,
    refreshSession,
    logout,
    user,
    error,
    loading,
    mfaRequired,
  };
}
