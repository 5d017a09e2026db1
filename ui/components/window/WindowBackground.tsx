import type { CSSProperties, ReactNode } from "react";
import { useSettingsStore } from "@/stores/settings.store";
import { mergeClasses } from "@/utils/mergeClasses";

/** "57%" for 0.57, without the float noise of 0.57 * 100. */
export function opacityPercent(opacity: number): string {
  return `${Math.round(opacity * 10000) / 100}%`;
}

/**
 * The window's painted area. Only the gradient follows the stored opacity (through
 * --opacity); text and panels keep their own colours.
 */
export function WindowBackground({
  className,
  children,
}: {
  className?: string;
  children?: ReactNode;
}) {
  const opacity = useSettingsStore((state) => state.settings.opacity);
  const style = { "--opacity": opacityPercent(opacity) } as CSSProperties;
  return (
    <div
      data-testid="window-background"
      style={style}
      className={mergeClasses(
        "w-screen h-screen overflow-hidden m-0 p-0 rounded-md",
        "bg-linear-to-br from-slate-950/[var(--opacity)] via-purple-950/[var(--opacity)] to-slate-950/[var(--opacity)]",
        className,
      )}
    >
      {children}
    </div>
  );
}
