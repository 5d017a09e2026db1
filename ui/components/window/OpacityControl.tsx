import { useState } from "react";
import { MdOpacity } from "react-icons/md";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { useSettingsStore } from "@/stores/settings.store";

/** The transparency button; hovering it shows the slider. */
export function OpacityControl() {
  const opacity = useSettingsStore((state) => state.settings.opacity);
  const setOpacity = useSettingsStore((state) => state.setOpacity);
  const [hovered, setHovered] = useState(false);
  const percent = Math.round(opacity * 100);

  return (
    <div
      className="relative"
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <button
        type="button"
        aria-label="Transparency"
        className="flex size-6 items-center justify-center text-slate-400 hover:text-slate-300"
      >
        <MdOpacity className="size-5" aria-hidden />
      </button>
      {hovered ? (
        <GlassLayout className="absolute top-3 left-3 z-50 w-40 bg-purple-800/80 px-3 py-2">
          <div className="flex justify-between text-[8px] text-white">
            <span>Transparency</span>
            <span data-testid="opacity-value">{percent}%</span>
          </div>
          <input
            type="range"
            aria-label="Transparency level"
            className="range range-xs w-full"
            min={10}
            max={100}
            step={1}
            value={percent}
            onChange={(event) => setOpacity(Number(event.target.value) / 100)}
          />
        </GlassLayout>
      ) : null}
    </div>
  );
}
