import { mergeClasses } from "@/utils/mergeClasses";

/** The product name in its purple-to-blue gradient lettering. */
export function BrandName({ className }: { className?: string }) {
  return (
    <span
      className={mergeClasses(
        "bg-linear-to-r from-purple-500 to-blue-500 bg-clip-text text-transparent",
        className,
      )}
    >
      Tavik AI
    </span>
  );
}
