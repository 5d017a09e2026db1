import { create } from "zustand";
import type { CognitoUser } from "amazon-cognito-identity-js";

/** A sign-in that the identity provider holds until the SMS code is answered. */
export interface PendingSignIn {
  user: CognitoUser;
  /** The address as typed, stored as the session's user name once signed in. */
  email: string;
}

export interface PendingSignInState {
  pending: PendingSignIn | null;
  setPending(pending: PendingSignIn): void;
  clear(): void;
}

// In memory, in the auth window only: it hands the waiting sign-in from the sign-in
// page to the verification page. The password is never kept.
export const usePendingSignIn = create<PendingSignInState>()((set) => ({
  pending: null,
  setPending(pending) {
    set({ pending });
  },
  clear() {
    set({ pending: null });
  },
}));
