import { HiExclamationCircle } from "react-icons/hi2";

/** The part of a form field's state that the error line reads. */
export interface FieldInfoField {
  state: {
    meta: {
      isTouched: boolean;
      isValid: boolean;
      isValidating: boolean;
      errors: ReadonlyArray<unknown>;
    };
  };
}

function errorMessage(error: unknown): string {
  if (typeof error === "string") return error;
  if (error && typeof error === "object" && "message" in error) {
    return String((error as { message: unknown }).message);
  }
  return "";
}

/** A field's error line (once touched) and a loader while it validates. */
export function FieldInfo({ field }: { field: FieldInfoField }) {
  const { isTouched, isValid, isValidating, errors } = field.state.meta;
  return (
    <>
      {isTouched && !isValid ? (
        <em
          role="alert"
          className="flex items-center gap-1 text-xs text-red-500"
        >
          <HiExclamationCircle className="size-4 shrink-0" aria-hidden />
          {errors.map(errorMessage).join("")}
        </em>
      ) : null}
      {isValidating ? (
        <span
          className="loading loading-dots loading-sm text-white/50"
          aria-label="Validating"
        />
      ) : null}
    </>
  );
}
