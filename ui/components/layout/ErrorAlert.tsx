import { HiExclamationTriangle } from "react-icons/hi2";
import { twMerge } from "tailwind-merge";

import { alertText } from "../../utils/alertText";

interface ErrorAlertProps {
  /** The failure: a service's error, a thrown value or a ready sentence. */
  error: unknown;
  /** Used when the failure carries no message of its own. */
  fallback?: string;
  className?: string;
}

/**
 * A failure the user must see, next to what failed: one short sentence in an element
 * with the alert role, so screen readers announce it and tests can find it.
 */
export function ErrorAlert({ error, fallback, className }: ErrorAlertProps) {
  return (
    <p
      role="alert"
      className={twMerge(
        "flex items-start gap-2 rounded-lg bg-red-500/20 px-3 py-2 text-sm text-red-100",
        className,
      )}
    >
      <HiExclamationTriangle
        className="mt-0.5 size-4 shrink-0 text-red-300"
        aria-hidden
      />
      <span className="min-w-0 break-words">{alertText(error, fallback)}</span>
    </p>
  );
}
