import { createFormHookContexts } from "@tanstack/react-form";

// The contexts every form of the page binds its field components through: a field
// component reads and writes the field it is placed in, so a form names each field
// once (`form.AppField`) instead of wiring its value and handlers by hand.
export const { fieldContext, formContext, useFieldContext, useFormContext } =
  createFormHookContexts();
