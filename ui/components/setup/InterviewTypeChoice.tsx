import type { ComponentType } from "react";
import { HiPhone, HiVideoCamera } from "react-icons/hi2";
import type { InterviewType } from "@/stores/interviewee.store";
import { mergeClasses } from "@/utils/mergeClasses";

const CHOICES: Array<{
  value: InterviewType;
  id: string;
  label: string;
  Icon: ComponentType<{ className?: string }>;
}> = [
  {
    value: "live",
    id: "int-type-live",
    label: "Live Interview",
    Icon: HiVideoCamera,
  },
  {
    value: "phone",
    id: "int-type-phone",
    label: "Phone Interview",
    Icon: HiPhone,
  },
];

/** Two halves, one radio group: the chosen half carries the gradient. */
export function InterviewTypeChoice({
  value,
  onChange,
  onBlur,
}: {
  value: InterviewType;
  onChange: (value: InterviewType) => void;
  onBlur?: () => void;
}) {
  return (
    <div className="grid grid-cols-2 gap-2">
      {CHOICES.map(({ value: choice, id, label, Icon }) => (
        <label
          key={choice}
          htmlFor={id}
          className={mergeClasses(
            "flex cursor-pointer items-center justify-center gap-2 rounded-lg bg-white/10 px-3 py-3 text-sm font-medium text-white transition-all duration-200 hover:bg-white/20",
            value === choice &&
              "bg-gradient-to-r from-purple-600 to-blue-600 hover:bg-gradient-to-r",
          )}
        >
          <input
            type="radio"
            name="options"
            id={id}
            value={choice}
            checked={value === choice}
            onChange={() => onChange(choice)}
            onBlur={onBlur}
            className="sr-only"
          />
          <Icon className="size-5" />
          {label}
        </label>
      ))}
    </div>
  );
}
