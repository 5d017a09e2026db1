import { getCurrentWindow, getWindow, invoke } from "@/shell";

// Window operations for the title bars and the sign-in flow. None of them throws: a
// refused or failed operation is logged and changes nothing.
export const WindowService = {
  async closeCurrentWindow(): Promise<void> {
    try {
      await getCurrentWindow().close();
    } catch (error) {
      console.error("Failed to close window:", error);
    }
  },

  async closeWindow(label: string): Promise<void> {
    try {
      const target = await getWindow(label);
      if (!target) throw new Error("Window not found");
      await target.close();
    } catch (error) {
      console.error(`Failed to close window ${label}:`, error);
    }
  },

  async minimizeCurrentWindow(): Promise<void> {
    try {
      const current = getCurrentWindow();
      // A protected window is not minimisable; asking anyway would be refused.
      if (await current.isMinimizable()) await current.minimize();
    } catch (error) {
      console.error("Failed to minimize window:", error);
    }
  },

  async maximizeCurrentWindow(): Promise<void> {
    try {
      await getCurrentWindow().toggleMaximize();
    } catch (error) {
      console.error("Failed to maximize window:", error);
    }
  },

  async goToMain(): Promise<void> {
    try {
      await invoke("go_to_main", {});
    } catch (error) {
      console.error("Failed to go to main window:", error);
    }
  },

  async goToAuth(): Promise<void> {
    try {
      await invoke("go_to_auth", {});
    } catch (error) {
      console.error("Failed to go to auth window:", error);
    }
  },
};
