import { HiArrowLeft } from "react-icons/hi2";
import {
  VscChromeClose,
  VscChromeMaximize,
  VscChromeMinimize,
} from "react-icons/vsc";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { WindowService } from "@/services/Windows";
import { dragRegion } from "./dragRegion";
import { TitleBarSettings } from "./TitleBarSettings";

const windowButton =
  "flex size-6 items-center justify-center text-slate-400 transition-colors duration-200";

export function AppTitleBar() {
  return (
    <GlassLayout {...dragRegion} className="z-50 grid shrink-0 grid-cols-4">
      <TitleBarSettings />
      <div
        {...dragRegion}
        className="col-span-2 flex items-center justify-center"
      >
        <div className="flex w-8 justify-end pr-2">
          <button
            type="button"
            aria-label="Back"
            className="flex size-5 items-center justify-center text-white hover:text-pink-500"
            onClick={() => window.history.back()}
          >
            <HiArrowLeft className="size-4" aria-hidden />
          </button>
        </div>
        <h1
          {...dragRegion}
          className="font-semibold text-slate-300 select-none"
        >
          Tavik Ai
        </h1>
        <div className="w-8" />
      </div>
      <div
        {...dragRegion}
        className="flex items-center justify-end gap-1.5 p-0.5"
      >
        <button
          type="button"
          aria-label="Minimize"
          className={`${windowButton} hover:text-slate-100`}
          onClick={() => void WindowService.minimizeCurrentWindow()}
        >
          <VscChromeMinimize className="size-5" aria-hidden />
        </button>
        <button
          type="button"
          aria-label="Maximize"
          className={`${windowButton} hover:text-slate-100`}
          onClick={() => void WindowService.maximizeCurrentWindow()}
        >
          <VscChromeMaximize className="size-5" aria-hidden />
        </button>
        <button
          type="button"
          aria-label="Close"
          className={`${windowButton} hover:text-red-600`}
          onClick={() => void WindowService.closeCurrentWindow()}
        >
          <VscChromeClose className="size-5" aria-hidden />
        </button>
      </div>
    </GlassLayout>
  );
}
