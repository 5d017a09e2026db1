import { useEffect, useRef, useState, type ReactNode } from "react";
import { motion } from "framer-motion";

export interface AnimatedToggleProps<T> {
  values: readonly [T, T];
  value: T;
  renderLeft: () => ReactNode;
  renderRight: () => ReactNode;
  onChange?: (value: T) => void;
}

/** A two-value switch whose thumb slides under the selected half. */
export function AnimatedToggle<T>({
  values,
  value,
  renderLeft,
  renderRight,
  onChange,
}: AnimatedToggleProps<T>) {
  const [selected, setSelected] = useState<T>(values[0]);
  // Read by the effect below without making it re-run when the parent re-renders.
  const latest = useRef({ selected, values, onChange });
  useEffect(() => {
    latest.current = { selected, values, onChange };
  });

  const select = (side: 0 | 1) => {
    const target = latest.current.values[side];
    if (latest.current.selected === target) return;
    latest.current.selected = target;
    latest.current.onChange?.(target);
    setSelected(target);
  };

  // Mounting with, or changing to, anything but the left value selects the right half.
  useEffect(() => {
    select(value === latest.current.values[0] ? 0 : 1);
  }, [value]);

  const onRight = selected !== values[0];

  return (
    <div className="relative flex h-10 gap-0.5 overflow-hidden rounded-xl bg-purple-500/20 px-2 py-1">
      <motion.div
        aria-hidden
        data-testid="toggle-thumb"
        className="absolute top-1 left-1 h-8 w-[calc(50%-4px)] rounded-xl bg-purple-400/30"
        initial={false}
        animate={{ x: onRight ? "100%" : "0%" }}
      />
      <div
        role="button"
        aria-pressed={!onRight}
        className="relative z-10 flex flex-1 items-center justify-center"
        onClick={() => select(0)}
      >
        {renderLeft()}
      </div>
      <div
        role="button"
        aria-pressed={onRight}
        className="relative z-10 flex flex-1 items-center justify-center"
        onClick={() => select(1)}
      >
        {renderRight()}
      </div>
    </div>
  );
}
