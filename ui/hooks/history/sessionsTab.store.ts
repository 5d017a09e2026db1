import { create } from "zustand";

export type SessionsTab = "interviewee" | "help";

export interface SessionsTabState {
  tab: SessionsTab;
  setTab(tab: SessionsTab): void;
}

// Kept for the window page's life, so returning from a session's details shows the
// same kind of list.
export const useSessionsTabStore = create<SessionsTabState>()((set) => ({
  tab: "interviewee",
  setTab(tab) {
    set({ tab });
  },
}));
