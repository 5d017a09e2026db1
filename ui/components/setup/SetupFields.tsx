import { InputField } from "@/components/form/InputField";
import { TextAreaField } from "@/components/form/TextAreaField";
import { useFieldContext } from "@/components/form/formContext";
import type { InterviewType } from "@/stores/interviewee.store";
import { CodingLanguageSelect } from "./CodingLanguageSelect";
import { InterviewTypeChoice } from "./InterviewTypeChoice";
import { SetupField } from "./SetupField";

// The set-up forms' fields, each bound to the form field it is placed in.

/** A one-line text field. */
export function SetupTextField({
  label,
  id,
  placeholder,
}: {
  label: string;
  id: string;
  placeholder: string;
}) {
  const field = useFieldContext<string | undefined>();
  return (
    <SetupField label={label} htmlFor={id} field={field}>
      <InputField
        id={id}
        placeholder={placeholder}
        value={field.state.value ?? ""}
        onChange={(event) => field.handleChange(event.target.value)}
        onBlur={field.handleBlur}
      />
    </SetupField>
  );
}

/** A text area, shut while the other way of describing the help is in use. */
export function SetupTextAreaField({
  label,
  id,
  placeholder,
  className,
  disabled,
}: {
  label: string;
  id: string;
  placeholder: string;
  className: string;
  disabled: boolean;
}) {
  const field = useFieldContext<string | undefined>();
  return (
    <SetupField label={label} htmlFor={id} field={field}>
      <TextAreaField
        id={id}
        placeholder={placeholder}
        className={className}
        disabled={disabled}
        value={field.state.value ?? ""}
        onChange={(event) => field.handleChange(event.target.value)}
        onBlur={field.handleBlur}
      />
    </SetupField>
  );
}

/** The choice between a live and a phone interview. */
export function InterviewTypeField({ label }: { label: string }) {
  const field = useFieldContext<InterviewType>();
  return (
    <SetupField label={label} field={field}>
      <InterviewTypeChoice
        value={field.state.value}
        onChange={field.handleChange}
        onBlur={field.handleBlur}
      />
    </SetupField>
  );
}

/** The interview's main coding language. */
export function CodingLanguageField({
  label,
  id,
}: {
  label: string;
  id: string;
}) {
  const field = useFieldContext<string>();
  return (
    <SetupField label={label} htmlFor={id} field={field}>
      <CodingLanguageSelect
        inputId={id}
        onPick={field.handleChange}
        onBlur={field.handleBlur}
      />
    </SetupField>
  );
}
