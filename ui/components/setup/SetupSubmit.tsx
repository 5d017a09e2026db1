import { useStore } from "@tanstack/react-form";
import { ContinueButton } from "./ContinueButton";

/** Shown under a set-up form that the service refused without words of its own. */
export const SETUP_FAILED =
  "The session could not be created. Please try again.";

/** The part of a form's state that its submit button follows. */
interface SubmitState {
  canSubmit: boolean;
  isSubmitting: boolean;
}

export interface SubmitStateSource {
  get(): SubmitState;
  subscribe(listener: (value: SubmitState) => void): { unsubscribe(): void };
}

/** A set-up form's Continue button, usable while the form may be sent and `ready` holds. */
export function SetupSubmit({
  store,
  ready = true,
  className,
}: {
  store: SubmitStateSource;
  ready?: boolean;
  className?: string;
}) {
  const canSubmit = useStore(store, (state) => state.canSubmit);
  const isSubmitting = useStore(store, (state) => state.isSubmitting);
  return (
    <ContinueButton
      disabled={!canSubmit || isSubmitting || !ready}
      busy={isSubmitting}
      className={className}
    />
  );
}
