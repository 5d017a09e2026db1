import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { useSessionStore } from "@/stores/session.store";

export const UNSAVED_SESSION =
  "Your renewed sign-in could not be saved; it will be saved again at the next renewal.";

/**
 * Says that the sign-in in use is newer than the stored one (a renewal's write failed),
 * over the main window's content, until a later write succeeds.
 */
export function UnsavedSessionAlert() {
  const unsaved = useSessionStore((state) => state.unsaved);
  if (!unsaved) return null;
  return (
    <div className="pointer-events-none fixed right-4 bottom-4 z-50 max-w-md">
      <ErrorAlert
        error={UNSAVED_SESSION}
        className="pointer-events-auto bg-red-900/90"
      />
    </div>
  );
}
