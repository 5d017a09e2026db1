import { FieldInfo, type FieldInfoField } from "@/components/form/FieldInfo";
import { InputField } from "@/components/form/InputField";
import { FormLabel } from "./FormLabel";

/** The part of a form field that a sign-in text input reads and writes. */
export interface AuthTextFieldState extends FieldInfoField {
  name: string;
  state: FieldInfoField["state"] & { value: string };
  handleChange(value: string): void;
  handleBlur(): void;
}

/** A sign-in text input with its label above and its messages below. */
export function AuthTextField({
  field,
  label,
  type,
  placeholder,
}: {
  field: AuthTextFieldState;
  label: string;
  type: "email" | "password";
  placeholder: string;
}) {
  return (
    <div>
      <FormLabel htmlFor={field.name}>{label}</FormLabel>
      <InputField
        id={field.name}
        name={field.name}
        type={type}
        placeholder={placeholder}
        value={field.state.value}
        onBlur={field.handleBlur}
        onChange={(event) => field.handleChange(event.target.value)}
      />
      <FieldInfo field={field} />
    </div>
  );
}
