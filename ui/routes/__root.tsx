import { useEffect, useRef } from "react";
import { createRootRoute, Outlet } from "@tanstack/react-router";
import { WindowBackground } from "@/components/window/WindowBackground";
import { useSessionStore } from "@/stores/session.store";
import { useSettingsStore } from "@/stores/settings.store";

export const Route = createRootRoute({ component: RootLayout });

function RootLayout() {
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    // Neither waits for the other; the first frame uses the stores' initial values.
    void useSettingsStore.getState().init();
    void useSessionStore.getState().init();
  }, []);

  return (
    <WindowBackground className="flex flex-col">
      <Outlet />
    </WindowBackground>
  );
}
