import { create } from "zustand";
import { SettingsService, type Settings } from "@/services/settings.service";

export interface SettingsState {
  settings: Settings;
  init(): Promise<void>;
  setOpacity(opacity: number): void;
  toggleContentProtected(): Promise<void>;
  setBlackholeStepsShow(show: boolean): Promise<void>;
}

/** Shown until the core's record arrives: an opaque, unprotected window. */
export const INITIAL_SETTINGS: Settings = {
  contentProtected: false,
  opacity: 1,
  blackholeStepsShows: true,
};

export const useSettingsStore = create<SettingsState>()((set, get) => ({
  settings: INITIAL_SETTINGS,

  async init() {
    const record = await SettingsService.readSettings();
    if (!record) return;
    // A window starts unprotected; every page start re-applies the stored flag. The
    // switch shows protection only where the window accepted it: a platform that
    // cannot hide windows answers false. The stored preference stays as it is.
    const applied = await SettingsService.setContentProtected(
      record.contentProtected,
    );
    console.log("settings", record);
    set({
      settings: {
        ...record,
        contentProtected: record.contentProtected && applied === true,
      },
    });
  },

  setOpacity(opacity) {
    void SettingsService.setOpacity(opacity);
    set((state) => ({ settings: { ...state.settings, opacity } }));
  },

  async toggleContentProtected() {
    const next = !get().settings.contentProtected;
    const answer = await SettingsService.setContentProtected(next);
    if (answer === true) {
      set((state) => ({
        settings: { ...state.settings, contentProtected: next },
      }));
    }
  },

  async setBlackholeStepsShow(show) {
    await SettingsService.setBlackholeStepsShow(show);
    set((state) => ({
      settings: { ...state.settings, blackholeStepsShows: show },
    }));
  },
}));
