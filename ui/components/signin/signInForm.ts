import { createFormHook } from "@tanstack/react-form";
import { fieldContext, formContext } from "@/components/form/formContext";
import { AuthSubmit } from "./AuthSubmit";
import { AuthTextField } from "./AuthTextField";
import { VerificationCodeField } from "./VerificationCodeField";

/** The form hook of the sign-in pages, with their fields and button bound once. */
export const { useAppForm: useSignInForm } = createFormHook({
  fieldContext,
  formContext,
  fieldComponents: { AuthTextField, VerificationCodeField },
  formComponents: { AuthSubmit },
});
