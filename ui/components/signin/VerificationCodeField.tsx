import OTPInput from "react-otp-input";
import { FieldInfo } from "@/components/form/FieldInfo";
import { InputField } from "@/components/form/InputField";
import { useFieldContext } from "@/components/form/formContext";

export const CODE_LENGTH = 6;

/** The SMS code, one box a digit, with its messages below. */
export function VerificationCodeField() {
  const field = useFieldContext<string>();
  return (
    <div className="flex flex-col items-center gap-1">
      <OTPInput
        value={field.state.value}
        onChange={(code) => field.handleChange(code)}
        numInputs={CODE_LENGTH}
        skipDefaultStyles
        containerStyle="flex justify-center gap-3"
        renderInput={(props, index) => (
          <InputField
            {...props}
            aria-label={`Digit ${index + 1}`}
            onBlur={(event) => {
              props.onBlur(event);
              field.handleBlur();
            }}
            className="h-12 w-12 p-0 text-center text-xl font-semibold"
          />
        )}
      />
      <FieldInfo field={field} />
    </div>
  );
}
