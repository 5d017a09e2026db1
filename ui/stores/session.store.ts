import { create } from "zustand";
import { SessionService, type Session } from "@/services/session.service";
import { describeError } from "@/utils/describeError";

export interface SessionState {
  session: Session | undefined;
  init(): Promise<void>;
  updateSession(session: Session): void;
  /**
   * Empties `session` at once and deletes the stored record. Resolves true once the
   * deletion is on disk, false when it failed (logged), so a sign-out can stop there.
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
    set({ session: undefined });
    try {
      await SessionService.clearSession();
      return true;
    } catch (error) {
      console.error("Failed to clear the session:", describeError(error));
      return false;
    }
  },
}));
