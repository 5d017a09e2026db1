import type { ComponentProps } from "react";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { mergeClasses } from "@/utils/mergeClasses";

/** The glass panel that holds a sign-in page's form or buttons. */
export function AuthPanel({ className, ...rest }: ComponentProps<"div">) {
  return (
    <GlassLayout
      {...rest}
      className={mergeClasses(
        "w-full rounded-2xl border border-white/10 p-6 text-left",
        className,
      )}
    />
  );
}
