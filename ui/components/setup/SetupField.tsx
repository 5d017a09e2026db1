import type { ReactNode } from "react";
import { FieldInfo, type FieldInfoField } from "@/components/form/FieldInfo";

/** A set-up form field: its label above, its messages below. */
export function SetupField({
  label,
  htmlFor,
  field,
  children,
  className,
}: {
  label: string;
  htmlFor?: string;
  field: FieldInfoField;
  children: ReactNode;
  className?: string;
}) {
  return (
    <div className={className ?? "flex flex-col gap-1"}>
      <label htmlFor={htmlFor} className="text-sm font-medium text-white">
        {label}
      </label>
      {children}
      <FieldInfo field={field} />
    </div>
  );
}
