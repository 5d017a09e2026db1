import type { ComponentProps } from "react";
import { mergeClasses } from "@/utils/mergeClasses";

/** The blurred, faintly white panel used for bars, pop-ups and panels. */
export function GlassLayout({
  className,
  children,
  ...rest
}: ComponentProps<"div">) {
  return (
    <div
      {...rest}
      className={mergeClasses(
        "backdrop-blur-lg bg-white/10  shadow-2xl",
        className,
      )}
    >
      {children}
    </div>
  );
}
