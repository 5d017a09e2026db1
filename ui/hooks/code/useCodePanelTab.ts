import { create } from "zustand";

export type CodePanelTab = "editor" | "execution";

export interface CodePanelTabState {
  tab: CodePanelTab;
  setTab(tab: CodePanelTab): void;
}

// Held for the whole run of the page, not per panel: the choice outlives the Code tab.
export const useCodePanelTab = create<CodePanelTabState>()((set) => ({
  tab: "editor",
  setTab(tab) {
    set({ tab });
  },
}));
