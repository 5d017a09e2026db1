import type { ComponentProps } from "react";
import { mergeClasses } from "@/utils/mergeClasses";

/** A single-line input in the page's glass style; the ref reaches the input element. */
export function InputField({ className, ...rest }: ComponentProps<"input">) {
  return (
    <input
      {...rest}
      className={mergeClasses(
        "w-full backdrop-blur-lg bg-white/20  shadow-2xl input placeholder:text-white/50 text-white hover:bg-white/30 focus:bg-white/30 focus:ring-2 focus:ring-purple-500 focus:outline-none transition-all duration-200",
        className,
      )}
    />
  );
}
