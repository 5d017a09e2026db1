import { create } from "zustand";
import { SessionService, type Session } from "@/services/session.service";
import { describeError } from "@/utils/describeError";

export interface SessionState {
  session: Session | undefined;
  /**
   * True while `session` holds renewed tokens that could not be written: the stored
   * record is older. The next renewal writes again.
   */
  unsaved: boolean;
  init(): Promise<void>;
  updateSession(session: Session): void;
  /** Uses `session`, which could not be stored, until a later write succeeds. */
  keepUnsaved(session: Session): void;
  /**
   * Deletes the stored record, then empties `session`. Resolves true once the deletion
   * is on disk; false when it failed (logged), and the session in memory is kept, so a
   * sign-out can stop there with the user still signed in.
   */
  clearSession(): Promise<boolean>;
}

export const useSessionStore = create<SessionState>()((set) => ({
  session: undefined,
  unsaved: false,

  async init() {
    try {
      set({ session: await SessionService.getSession(), unsaved: false });
    } catch (error) {
      console.error("Failed to read the session:", describeError(error));
      set({ session: undefined, unsaved: false });
    }
  },

  updateSession(session) {
    set({ session });
  },

  keepUnsaved(session) {
    set({ session, unsaved: true });
  },

  async clearSession() {
    try {
      await SessionService.clearSession();
      set({ session: undefined, unsaved: false });
      return true;
    } catch (error) {
      console.error("Failed to clear the session:", describeError(error));
      return false;
    }
  },
}));
