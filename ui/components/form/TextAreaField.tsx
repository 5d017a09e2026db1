import type { ComponentProps } from "react";
import { mergeClasses } from "@/utils/mergeClasses";

/** A multi-line input in the page's glass style; the ref reaches the textarea. */
export function TextAreaField({
  className,
  ...rest
}: ComponentProps<"textarea">) {
  return (
    <textarea
      {...rest}
      className={mergeClasses(
        "w-full backdrop-blur-lg bg-white/20 shadow-2xl textarea placeholder:text-white/50 text-white hover:bg-white/30 focus:bg-white/30 focus:ring-2 focus:ring-purple-500 focus:outline-none transition-all duration-200",
        className,
      )}
    />
  );
}
