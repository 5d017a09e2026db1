import { create } from "zustand";
import { SessionService, type Session } from "@/services/session.service";
import { describeError } from "@/utils/describeError";

export interface SessionState {
  session: Session | undefined;
  init(): Promise<void>;
  updateSession(session: Session): void;
  /**
   * Deletes the stored record, then empties `session`. Resolves true once the deletion
   * is on disk; false when it failed (logged), and the session in memory is kept, so a
   * sign-out can stop there with the user still signed in.
   */
  clearSession(): Promise<boolean>;
}

export const useSessionStore = create<SessionState>()((set) => ({
  session: undefined,

  async init() {
    try {
      set({ session: await SessionService.getSession() });
    } catch (error) {
      console.error("Failed to read the session:", describeError(error));
      set({ session: undefined });
    }
  },

  updateSession(session) {
    set({ session });
  },

  async clearSession() {
    try {
      await SessionService.clearSession();
      set({ session: undefined });
      return true;
    } catch (error) {
      console.error("Failed to clear the session:", describeError(error));
      return false;
    }
  },
}));
