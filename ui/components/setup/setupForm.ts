import { createFormHook } from "@tanstack/react-form";
import { fieldContext, formContext } from "@/components/form/formContext";
import {
  CodingLanguageField,
  InterviewTypeField,
  SetupTextAreaField,
  SetupTextField,
} from "./SetupFields";
import { SetupFileField } from "./SetupFileField";
import { SetupSubmit } from "./SetupSubmit";

/** The form hook of both set-up forms, with their fields and button bound once. */
export const { useAppForm: useSetupForm } = createFormHook({
  fieldContext,
  formContext,
  fieldComponents: {
    SetupTextField,
    SetupTextAreaField,
    SetupFileField,
    InterviewTypeField,
    CodingLanguageField,
  },
  formComponents: { SetupSubmit },
});
