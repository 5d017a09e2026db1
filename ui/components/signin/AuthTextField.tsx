import { FieldInfo } from "@/components/form/FieldInfo";
import { InputField } from "@/components/form/InputField";
import { useFieldContext } from "@/components/form/formContext";
import { FormLabel } from "./FormLabel";

/** A sign-in text input with its label above and its messages below. */
export function AuthTextField({
  label,
  type,
  placeholder,
}: {
  label: string;
  type: "email" | "password";
  placeholder: string;
}) {
  const field = useFieldContext<string>();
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
