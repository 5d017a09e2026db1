import type { ComponentProps } from "react";
import { mergeClasses } from "@/utils/mergeClasses";

/** Transparent outer container of pages and of the auth title bar. */
export function Layout({
  className,
  children,
  ...rest
}: ComponentProps<"div">) {
  return (
    <div {...rest} className={mergeClasses("bg-transparent", className)}>
      {children}
    </div>
  );
}
