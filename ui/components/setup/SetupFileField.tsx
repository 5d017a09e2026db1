import { FileDragField } from "@/components/form/FileDragField";
import { useFieldContext } from "@/components/form/formContext";
import { SetupField } from "./SetupField";

export const SETUP_ACCEPT = ".pdf, .doc, .docx, .txt, .md ";

/** A set-up form's document drop area with its label and messages. */
export function SetupFileField({
  label,
  id,
  disabled,
}: {
  label: string;
  id: string;
  disabled?: boolean;
}) {
  const field = useFieldContext<File[] | undefined>();
  return (
    <SetupField label={label} htmlFor={id} field={field}>
      <FileDragField
        id={id}
        accept={SETUP_ACCEPT}
        files={field.state.value}
        disabled={disabled}
        onFilesSelected={(files) => field.handleChange(files)}
        onBlur={field.handleBlur}
        className="p-5"
      />
    </SetupField>
  );
}
