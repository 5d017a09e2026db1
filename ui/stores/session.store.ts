import { create } from "zustand";
import { SessionService, type Session } from "@/services/session.service";

export interface SessionState {
  session: Session | undefined;
  init(): Promise<void>;
  updateSession(session: Session): void;
  clearSession(): void;
}

export const useSessionStore = create<SessionState>()((set) => ({
  session: undefined,

  async init() {
    try {
      set({ session: await SessionService.getSession() });
    } catch (error) {
      console.error("Failed to read the session:", error);
      set({ session: undefined });
    }
  },

  updateSession(session) {
    set({ session });
  },

  clearSession() {
    SessionService.clearSession().catch((error: unknown) => {
      console.error("Failed to clear the session:", error);
    });
    set({ session: undefined });
  },
}));
