import type { FieldInfoField } from "@/components/form/FieldInfo";
import { FileDragField } from "@/components/form/FileDragField";
import { SetupField } from "./SetupField";

export const SETUP_ACCEPT = ".pdf, .doc, .docx, .txt, .md ";

/** The part of a form field that a file drop area reads and writes. */
export interface SetupFileFieldState extends FieldInfoField {
  state: FieldInfoField["state"] & { value: File[] | undefined };
  handleChange(files: File[]): void;
  handleBlur(): void;
}

/** A set-up form's document drop area with its label and messages. */
export function SetupFileField({
  label,
  id,
  field,
  disabled,
}: {
  label: string;
  id: string;
  field: SetupFileFieldState;
  disabled?: boolean;
}) {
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
