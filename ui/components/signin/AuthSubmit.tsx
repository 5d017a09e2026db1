import type { ComponentProps, ReactNode } from "react";
import { useStore } from "@tanstack/react-form";
import { useFormContext } from "@/components/form/formContext";
import { AuthButton } from "./AuthButton";

/** A sign-in form's submit button: shut while the form may not be sent or `blocked`. */
export function AuthSubmit({
  gradient,
  className,
  blocked = false,
  busy,
  children,
}: {
  gradient?: ComponentProps<typeof AuthButton>["gradient"];
  className?: string;
  blocked?: boolean;
  /** Shown in place of the label while the form is being sent. */
  busy: ReactNode;
  children: ReactNode;
}) {
  const form = useFormContext();
  const canSubmit = useStore(form.store, (state) => state.canSubmit);
  const isSubmitting = useStore(form.store, (state) => state.isSubmitting);
  return (
    <AuthButton
      type="submit"
      gradient={gradient}
      className={className}
      disabled={!canSubmit || blocked || isSubmitting}
    >
      {isSubmitting ? busy : children}
    </AuthButton>
  );
}
