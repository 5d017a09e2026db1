import { useStore } from "@tanstack/react-form";
import { useFormContext } from "@/components/form/formContext";
import { ContinueButton } from "./ContinueButton";

/** Shown under a set-up form that the service refused without words of its own. */
export const SETUP_FAILED =
  "The session could not be created. Please try again.";

/** A set-up form's Continue button, usable while the form may be sent and `ready` holds. */
export function SetupSubmit({
  ready = true,
  className,
}: {
  ready?: boolean;
  className?: string;
}) {
  const form = useFormContext();
  const canSubmit = useStore(form.store, (state) => state.canSubmit);
  const isSubmitting = useStore(form.store, (state) => state.isSubmitting);
  return (
    <ContinueButton
      disabled={!canSubmit || isSubmitting || !ready}
      busy={isSubmitting}
      className={className}
    />
  );
}
