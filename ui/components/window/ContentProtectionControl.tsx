import { useState } from "react";
import { EyeIcon, EyeSlashIcon } from "@heroicons/react/24/outline";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { useSettingsStore } from "@/stores/settings.store";

/** Hides the window from screen capture, after a confirmation. */
export function ContentProtectionControl() {
  const contentProtected = useSettingsStore(
    (state) => state.settings.contentProtected,
  );
  const toggleContentProtected = useSettingsStore(
    (state) => state.toggleContentProtected,
  );
  const [confirming, setConfirming] = useState(false);
  const [hovered, setHovered] = useState(false);
  const [busy, setBusy] = useState(false);

  async function confirm() {
    setBusy(true);
    try {
      await toggleContentProtected();
    } finally {
      setBusy(false);
      setConfirming(false);
    }
  }

  const Icon = contentProtected ? EyeSlashIcon : EyeIcon;

  return (
    <div
      className="relative"
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <button
        type="button"
        aria-label={
          contentProtected
            ? "Window hidden from screen sharing"
            : "Window visible"
        }
        aria-pressed={contentProtected}
        className="flex size-6 items-center justify-center text-slate-400 hover:text-slate-300"
        onClick={() => setConfirming((open) => !open)}
      >
        <Icon
          className="size-5"
          aria-hidden
          data-testid={contentProtected ? "eye-slash" : "eye"}
        />
      </button>
      {hovered && !confirming ? (
        <GlassLayout
          role="tooltip"
          className="absolute top-4 left-4 z-50 w-60 p-2 text-sm text-white"
        >
          Hide this window from screen-sharing apps.
        </GlassLayout>
      ) : null}
      {confirming ? (
        <GlassLayout
          role="dialog"
          className="absolute top-4 left-4 z-50 w-72 bg-purple-800/80 p-3 text-white"
        >
          <p className="text-sm">
            {contentProtected
              ? "Do you really want to stop hiding the app?"
              : "Do you really want to hide the app from sharing?"}
          </p>
          <div className="mt-3 flex justify-end gap-2">
            <button
              type="button"
              className="btn btn-xs btn-ghost text-white"
              onClick={() => setConfirming(false)}
            >
              No
            </button>
            <button
              type="button"
              className="btn btn-xs bg-purple-500 text-white border-none"
              disabled={busy}
              onClick={() => void confirm()}
            >
              Yes
            </button>
          </div>
        </GlassLayout>
      ) : null}
    </div>
  );
}
