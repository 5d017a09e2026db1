import type { ComponentProps } from "react";
import { mergeClasses } from "@/utils/mergeClasses";

const GRADIENTS = {
  purple: "from-purple-500 to-blue-500",
  green: "from-green-500 to-blue-500",
} as const;

/** A full-width sign-in button with a gradient that grows a little under the pointer. */
export function AuthButton({
  gradient = "purple",
  className,
  type = "button",
  ...rest
}: ComponentProps<"button"> & { gradient?: keyof typeof GRADIENTS }) {
  return (
    <button
      {...rest}
      type={type}
      className={mergeClasses(
        "flex h-10 w-full cursor-default items-center justify-center gap-2 rounded-lg bg-linear-to-r font-semibold text-white transition-transform duration-200 hover:scale-105 disabled:opacity-50 disabled:hover:scale-100",
        GRADIENTS[gradient],
        className,
      )}
    />
  );
}
