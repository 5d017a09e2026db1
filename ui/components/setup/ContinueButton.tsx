import { HiArrowRight } from "react-icons/hi2";
import { mergeClasses } from "@/utils/mergeClasses";

/** The set-up forms' submit button; shows a loader in place of its text while busy. */
export function ContinueButton({
  disabled,
  busy,
  className,
}: {
  disabled: boolean;
  busy: boolean;
  className?: string;
}) {
  return (
    <button
      type="submit"
      disabled={disabled}
      className={mergeClasses(
        "btn w-full border-none bg-gradient-to-r from-purple-600 to-blue-600 text-white transition-all duration-200 hover:scale-[1.02] disabled:bg-none disabled:bg-gray-500/50 disabled:text-white/60 disabled:hover:scale-100",
        className,
      )}
    >
      {busy ? (
        <span className="loading loading-spinner" aria-label="Submitting" />
      ) : (
        <>
          Continue
          <HiArrowRight className="size-5" aria-hidden />
        </>
      )}
    </button>
  );
}
