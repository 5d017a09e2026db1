import type { ComponentProps } from "react";
import { mergeClasses } from "@/utils/mergeClasses";

/** A sign-in field's label. */
export function FormLabel({ className, ...rest }: ComponentProps<"label">) {
  return (
    <label
      {...rest}
      className={mergeClasses(
        "mb-1 block text-sm font-medium text-white/80",
        className,
      )}
    />
  );
}
